# FLTK with its OpenGL library: required by the programs and the tests, optional for the
# diagnostics library (MESHPANEL_BUILD_DIAGNOSTICS: AUTO builds it when FLTK is found).
# Sets MESHPANEL_HAVE_DIAGNOSTICS and, when FLTK is found, the target meshpanel_fltk.

include(meshpanel_find_fltk)

if(meshpanel_want_programs AND MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "OFF")
  message(FATAL_ERROR "meshpanel: the programs and the tests need the diagnostics library; "
                      "set MESHPANEL_BUILD_DIAGNOSTICS to AUTO or ON, or MESHPANEL_BUILD_PROGRAMS "
                      "and MESHPANEL_BUILD_TESTS to OFF")
endif()

set(FLTK_FOUND OFF)
if(meshpanel_want_programs OR NOT MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "OFF" OR MESHPANEL_BUILD_EXAMPLES)
  meshpanel_find_fltk(meshpanel_fltk FLTK_FOUND)
  if(NOT FLTK_FOUND AND (meshpanel_want_programs OR MESHPANEL_BUILD_DIAGNOSTICS STREQUAL "ON"))
    message(FATAL_ERROR "meshpanel: FLTK 1.3 with its OpenGL library was not found "
                        "(install libfltk1.3-dev, or run scripts/install-deps)")
  endif()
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
