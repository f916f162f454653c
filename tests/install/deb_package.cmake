# Builds the .deb packages as `make deb` does (prefix /usr, the libraries alone), checks
# their dependencies, unpacks them with dpkg -x into a root of their own and builds the
# consumer against that root. No root rights needed and the system is left untouched.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(work ${WORK_DIR}/deb)
file(REMOVE_RECURSE ${work})
run("configuring for the package" ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work}/build
    -G ${GENERATOR} ${FORWARD_OPTIONS} -DCMAKE_INSTALL_PREFIX=/usr -DMESHPANEL_INSTALL=ON
    -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_PROGRAMS=OFF -DMESHPANEL_BUILD_EXAMPLES=OFF
    -DMESHPANEL_BUILD_BENCH=OFF)
run("building for the package" ${CMAKE_COMMAND} --build ${work}/build -j 2)
run("cpack -G DEB" ${CMAKE_CPACK_COMMAND} -G DEB -B ${work}/out --config ${work}/build/CPackConfig.cmake)

# What each package must depend on: the Debian package owning the headers it includes.
function(owner_of file out)
  run("dpkg -S ${file}" dpkg-query -S ${file})
  string(REGEX MATCH "^[^:,]+" name "${run_output}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()
owner_of(/usr/include/GL/gl.h gl_dev)
set(expected libmeshpanel-dev "${gl_dev}")
if(HAVE_DIAGNOSTICS)
  owner_of(/usr/include/FL/Fl.H fltk_dev)
  list(APPEND expected libmeshpanel-diagnostics-dev "libmeshpanel-dev \\(= [0-9.]+\\), ${fltk_dev}")
endif()

set(root ${work}/root)
while(expected)
  list(POP_FRONT expected package depends)
  file(GLOB deb ${work}/out/${package}_*.deb)
  if(NOT deb)
    message(FATAL_ERROR "no ${package} package in ${work}/out")
  endif()
  run("dpkg-deb -f ${deb}" dpkg-deb -f ${deb} Depends)
  string(STRIP "${run_output}" actual)
  if(NOT actual MATCHES "^${depends}$")
    message(FATAL_ERROR "${package} depends on '${actual}', expected '${depends}'")
  endif()
  message(STATUS "${package}: Depends: ${actual}")
  run("dpkg -x ${deb}" dpkg-deb -x ${deb} ${root})
endwhile()

if(NOT EXISTS ${root}/usr/include/meshpanel/polyline/polyline.h)
  message(FATAL_ERROR "the package lacks include/meshpanel/polyline/polyline.h")
endif()
build_consumer(${work}/consumer-package ${root}/usr package)
build_consumer(${work}/consumer-pkg-config ${root}/usr pkg-config)
if(HAVE_DIAGNOSTICS)
  build_consumer(${work}/consumer-diagnostics ${root}/usr package DIAGNOSTICS)
endif()
