# FLTK with its OpenGL library: required by the programs and the tests, optional for the
# diagnostics library (MESHPANEL_BUILD_DIAGNOSTICS: AUTO builds it when FLTK is found).
# Sets MESHPANEL_HAVE_DIAGNOSTICS and, when FLTK is found, the target meshpanel_fltk.

# Nothing here runs fluid, forms or images; without these switches FLTK's package would
# demand the fluid program and more libraries than the GL window and text need.
set(FLTK_SKIP_FLUID ON)
set(FLTK_SKIP_FORMS ON)
set(FLTK_SKIP_IMAGES ON)

if(meshpanel_want_programs AND MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "OFF")
  message(FATAL_ERROR "meshpanel: the programs and the tests need the diagnostics library; "
                      "set MESHPANEL_BUILD_DIAGNOSTICS to AUTO or ON, or MESHPANEL_BUILD_PROGRAMS "
                      "and MESHPANEL_BUILD_TESTS to OFF")
endif()

if(meshpanel_want_programs OR MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "ON")
  find_package(FLTK REQUIRED)
elseif(MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "AUTO" OR MESHPANEL_BUILD_EXAMPLES)
  find_package(FLTK QUIET)
endif()

if(FLTK_FOUND AND NOT TARGET meshpanel_fltk)
  # FLTK's module gives variables, not targets; wrap them once.
  add_library(meshpanel_fltk INTERFACE)
  target_include_directories(meshpanel_fltk SYSTEM INTERFACE ${FLTK_INCLUDE_DIR})
  target_link_libraries(meshpanel_fltk INTERFACE ${FLTK_GL_LIBRARY} ${FLTK_BASE_LIBRARY}
                        OpenGL::GL ${CMAKE_DL_LIBS})
endif()

set(MESHPANEL_HAVE_DIAGNOSTICS OFF)
if(FLTK_FOUND AND NOT MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "OFF")
  set(MESHPANEL_HAVE_DIAGNOSTICS ON)
endif()
if(MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "OFF")
  message(STATUS "meshpanel: the diagnostics library is off (MESHPANEL_BUILD_DIAGNOSTICS is OFF)")
elseif(NOT MESHPANEL_HAVE_DIAGNOSTICS)
  message(STATUS "meshpanel: the diagnostics library is off (it needs FLTK, which was not found)")
endif()
