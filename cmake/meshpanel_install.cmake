# Install rules, the CMake package, meshpanel.pc and the Debian packages. Two components,
# dev (geometry, holder, polyline: needs OpenGL alone) and diagnostics (needs FLTK), so
# that a program using the tessellator never pulls FLTK in, installed or packaged. Built
# shared, each has a runtime component beside it for the versioned .so files, which a
# program needs to run; the unversioned link, for linking, goes with the headers.
include(CMakePackageConfigHelpers)

set(meshpanel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/meshpanel)
# Headers go below include/meshpanel so the include lines stay "polyline/polyline.h"
# without putting folders named geometry/ or holder/ straight into include/.
set(meshpanel_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/meshpanel)
get_target_property(meshpanel_library_type meshpanel_geometry TYPE)

install(TARGETS meshpanel_geometry meshpanel_holder meshpanel_polyline
        EXPORT meshpanelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        INCLUDES DESTINATION ${meshpanel_include_dir})
install(EXPORT meshpanelTargets NAMESPACE meshpanel:: DESTINATION ${meshpanel_cmake_dir}
        COMPONENT dev)
# By folder and pattern, so a header added to a library folder is installed with it; a
# folder's detail/ holds what only the library and its tests include, and stays behind;
# the generated export.h goes beside them.
foreach(dir geometry holder polyline)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${meshpanel_include_dir}/${dir}
          COMPONENT dev FILES_MATCHING PATTERN "*.h" PATTERN "detail" EXCLUDE)
  install(FILES ${PROJECT_BINARY_DIR}/meshpanel_export/${dir}/export.h
          DESTINATION ${meshpanel_include_dir}/${dir} COMPONENT dev)
endforeach()

set(meshpanel_components dev)
if(MESHPANEL_HAVE_DIAGNOSTICS)
  list(APPEND meshpanel_components diagnostics)
  install(TARGETS meshpanel_diagnostics EXPORT meshpanelDiagnosticsTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT diagnostics
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT diagnostics_runtime
                  NAMELINK_COMPONENT diagnostics
          INCLUDES DESTINATION ${meshpanel_include_dir})
  install(EXPORT meshpanelDiagnosticsTargets NAMESPACE meshpanel::
          DESTINATION ${meshpanel_cmake_dir} COMPONENT diagnostics)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/diagnostics/
          DESTINATION ${meshpanel_include_dir}/diagnostics
          COMPONENT diagnostics FILES_MATCHING PATTERN "*.h" PATTERN "detail" EXCLUDE)
  install(FILES ${PROJECT_BINARY_DIR}/meshpanel_export/diagnostics/export.h
          DESTINATION ${meshpanel_include_dir}/diagnostics COMPONENT diagnostics)
endif()
if(meshpanel_library_type STREQUAL "SHARED_LIBRARY")
  list(APPEND meshpanel_components runtime)
  if(MESHPANEL_HAVE_DIAGNOSTICS)
    list(APPEND meshpanel_components diagnostics_runtime)
  endif()
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/meshpanelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/meshpanelConfig.cmake INSTALL_DESTINATION ${meshpanel_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/meshpanelConfigVersion.cmake
    COMPATIBILITY ${meshpanel_version_compatibility})
install(FILES ${PROJECT_BINARY_DIR}/meshpanelConfig.cmake
              ${PROJECT_BINARY_DIR}/meshpanelConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/meshpanel_find_fltk.cmake
        DESTINATION ${meshpanel_cmake_dir} COMPONENT dev)

# The .pc file finds its prefix from where it lies, so it is right in any prefix, in a
# staged DESTDIR and in a package unpacked with dpkg -x.
set(meshpanel_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH meshpanel_pc_to_prefix /root/${meshpanel_pc_dir} /root)
string(REGEX REPLACE "/$" "" meshpanel_pc_to_prefix "${meshpanel_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/meshpanel.pc.in ${PROJECT_BINARY_DIR}/meshpanel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/meshpanel.pc DESTINATION ${meshpanel_pc_dir} COMPONENT dev)

# Only in meshpanel's own tree: a parent project may have an uninstall target of its own,
# and its install manifest lists its files along with meshpanel's.
if(PROJECT_IS_TOP_LEVEL)
  add_custom_target(uninstall
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
              -P ${PROJECT_SOURCE_DIR}/cmake/meshpanel_uninstall.cmake
      COMMENT "Removing what the last install of this build put in place"
      VERBATIM)
endif()

# cpack -G DEB (make deb): libmeshpanel-dev, and libmeshpanel-diagnostics-dev when built;
# from a shared build also libmeshpanel0 and libmeshpanel-diagnostics0, the libraries a
# program needs at run time, on which the -dev packages then depend.
set(CPACK_PACKAGE_NAME meshpanel)
set(CPACK_PACKAGE_VENDOR "meshpanel")
set(CPACK_PACKAGE_CONTACT "meshpanel maintainers <maintainers@meshpanel.invalid>")
# The synopsis of every package; the descriptions below tell them apart.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL ${meshpanel_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
endif()
set(meshpanel_deb_exact "(= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libmeshpanel-dev)
set(CPACK_DEBIAN_DIAGNOSTICS_PACKAGE_NAME libmeshpanel-diagnostics-dev)
if(meshpanel_library_type STREQUAL "SHARED_LIBRARY")
  set(meshpanel_deb_form "shared libraries (in libmeshpanel0)")
  set(meshpanel_deb_diagnostics_form "a shared library (in libmeshpanel-diagnostics0)")
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libmeshpanel0 ${meshpanel_deb_exact}, libgl-dev")
  set(CPACK_DEBIAN_DIAGNOSTICS_PACKAGE_DEPENDS
      "libmeshpanel-dev ${meshpanel_deb_exact}, libmeshpanel-diagnostics0 ${meshpanel_deb_exact}, libfltk1.3-dev")
  # The runtime packages' dependencies on system libraries come from dpkg-shlibdeps, which
  # finds meshpanel's own libraries in this build; the diagnostics library's dependency on
  # them is stated, as one build makes both.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libmeshpanel0)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "The polyline tessellator, the vertex buffer, the knife cuts and the point and colour
types as shared libraries, for programs built against libmeshpanel-dev.")
  set(CPACK_DEBIAN_DIAGNOSTICS_RUNTIME_PACKAGE_NAME libmeshpanel-diagnostics0)
  set(CPACK_DEBIAN_DIAGNOSTICS_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DIAGNOSTICS_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_DIAGNOSTICS_RUNTIME_PACKAGE_DEPENDS "libmeshpanel0 ${meshpanel_deb_exact}")
  set(CPACK_DEBIAN_DIAGNOSTICS_RUNTIME_DESCRIPTION "Numbered markers, drawn vectors and printed points for looking at geometry, as a
shared library, for programs built against libmeshpanel-diagnostics-dev.")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/geometry)
  # A shlibs file, so that packages of programs linked against these find their dependency.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
else()
  set(meshpanel_deb_form "static libraries")
  set(meshpanel_deb_diagnostics_form "a static library")
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libgl-dev")
  set(CPACK_DEBIAN_DIAGNOSTICS_PACKAGE_DEPENDS "libmeshpanel-dev ${meshpanel_deb_exact}, libfltk1.3-dev")
endif()
set(CPACK_DEBIAN_DEV_DESCRIPTION "The polyline tessellator, the vertex buffer, the knife cuts and the point and colour
types as ${meshpanel_deb_form}, with the headers, a CMake package and a pkg-config file.
Needs only OpenGL.")
set(CPACK_DEBIAN_DIAGNOSTICS_DESCRIPTION "Numbered markers, drawn vectors and printed points for looking at geometry, as
${meshpanel_deb_diagnostics_form}; draws its labels with FLTK's OpenGL text.")
include(CPack)
