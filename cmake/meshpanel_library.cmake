# What every meshpanel library shares, static (the default) or shared (BUILD_SHARED_LIBS=ON).
include(GenerateExportHeader)

# meshpanel_library(<target> <folder>): <folder>/export.h, generated into the build tree and
# installed with the folder's headers, defines MESHPANEL_<FOLDER>_EXPORT for the library's
# public declarations. Everything else is hidden, so a shared library offers only its
# installed API and keeps its helpers free to change. For a static library the macro is
# empty and the archive's symbols stay hidden too: a user's shared library that links the
# archive in does not hand meshpanel's names on to its own users.
function(meshpanel_library target folder)
  generate_export_header(${target} BASE_NAME meshpanel_${folder}
      EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/meshpanel_export/${folder}/export.h)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/meshpanel_export>)
  # Position independent in either form: the archives also go into a user's shared library.
  set_target_properties(${target} PROPERTIES
      EXPORT_NAME ${folder}
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      VERSION ${PROJECT_VERSION}
      SOVERSION 0)
  # Installed outside the system's library folders, a library finds the others beside it:
  # a program's run path names only the folder of the libraries it links directly.
  if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  # The seams the tests reach the library through are declared in detail/ headers, which are
  # never installed: a shared library exports them only from a build that has its tests.
  if(MESHPANEL_BUILD_TESTS)
    target_compile_definitions(${target} PRIVATE MESHPANEL_TEST_SEAMS)
  endif()
  add_library(meshpanel::${folder} ALIAS ${target})
endfunction()
