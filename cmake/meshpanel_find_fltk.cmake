# meshpanel_find_fltk(<target> <found_var> [IMPORTED]): finds FLTK 1.3's headers and its
# base and GL libraries, wraps them in the INTERFACE target <target> and sets <found_var>
# in the caller's scope.
#
# FLTK's own CMake package is not used: Debian's checks, as it loads, that the fluid program
# exists, which libfltk1.3-dev only recommends, so a machine without fluid could not even
# configure. meshpanel needs nothing of it but two libraries and their headers, and the
# shared libraries carry their own dependencies (X11, OpenGL, fontconfig ...).
# Used by meshpanel's build and by its installed package alike.
function(meshpanel_find_fltk target found_var)
  # CMake's own switch for hiding a package, which users know, hides FLTK here too.
  if(CMAKE_DISABLE_FIND_PACKAGE_FLTK)
    set(${found_var} FALSE PARENT_SCOPE)
    return()
  endif()
  find_path(MESHPANEL_FLTK_INCLUDE_DIR FL/Fl_Gl_Window.H
            DOC "The folder holding FLTK's FL/ headers")
  find_library(MESHPANEL_FLTK_LIBRARY NAMES fltk DOC "FLTK's base library")
  find_library(MESHPANEL_FLTK_GL_LIBRARY NAMES fltk_gl DOC "FLTK's OpenGL library")
  mark_as_advanced(MESHPANEL_FLTK_INCLUDE_DIR MESHPANEL_FLTK_LIBRARY MESHPANEL_FLTK_GL_LIBRARY)
  if(NOT MESHPANEL_FLTK_INCLUDE_DIR OR NOT MESHPANEL_FLTK_LIBRARY OR NOT MESHPANEL_FLTK_GL_LIBRARY)
    set(${found_var} FALSE PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${target})
    if("${ARGN}" STREQUAL "IMPORTED")
      add_library(${target} INTERFACE IMPORTED)
    else()
      add_library(${target} INTERFACE)
    endif()
    set_target_properties(${target} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${MESHPANEL_FLTK_INCLUDE_DIR}"
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${MESHPANEL_FLTK_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${MESHPANEL_FLTK_GL_LIBRARY};${MESHPANEL_FLTK_LIBRARY};OpenGL::GL;${CMAKE_DL_LIBS}")
  endif()
  set(${found_var} TRUE PARENT_SCOPE)
endfunction()
