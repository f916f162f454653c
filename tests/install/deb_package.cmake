# Builds the .deb packages as `make deb` does (prefix /usr, the libraries alone), checks
# their dependencies, unpacks them with dpkg -x into a root of their own and builds the
# consumer against that root; no root rights needed for that. Then, as root, in the native
# release build, installs them for real with dpkg -i (which refuses packages whose Depends
# are not installed), builds the consumer against /usr and removes them again.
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
  list(APPEND debs ${deb})
endwhile()

if(NOT EXISTS ${root}/usr/include/meshpanel/polyline/polyline.h)
  message(FATAL_ERROR "the package lacks include/meshpanel/polyline/polyline.h")
endif()
build_consumer(${work}/consumer-package ${root}/usr package)
build_consumer(${work}/consumer-pkg-config ${root}/usr pkg-config)
if(HAVE_DIAGNOSTICS)
  build_consumer(${work}/consumer-diagnostics ${root}/usr package DIAGNOSTICS)
endif()

# Installed for real only where that is safe: as root, in the native release build (a 32-bit
# or sanitizer build of the package is no library for the system), and only while no
# meshpanel package is installed, which this must not replace. The packages are removed
# again whatever the consumer does.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(status "")
if(SYSTEM_INSTALL AND uid STREQUAL "0")
  # Two test runs on one machine (two builds or checkouts) would install and remove the same
  # packages under each other: the check, the install, the consumers and the removal run
  # under one lock, each run in its turn, for as long as the other takes. (Held until this
  # script ends: a lock guarded by the file makes CMake 3.25 crash in script mode.)
  file(LOCK /run/lock/meshpanel-deb-package.lock GUARD PROCESS TIMEOUT 600 RESULT_VARIABLE locked)
  if(NOT locked EQUAL 0)
    message(FATAL_ERROR "the lock for installing the packages: ${locked}")
  endif()
  execute_process(COMMAND dpkg-query -W -f=\${db:Status-Abbrev} libmeshpanel-dev
                  OUTPUT_VARIABLE status ERROR_QUIET)
endif()
if(NOT SYSTEM_INSTALL OR NOT uid STREQUAL "0" OR status MATCHES "^ii")
  message(STATUS "the packages were checked unpacked; installing them needs root, the native "
                 "release build and no meshpanel package installed")
  return()
endif()
# dpkg -i and -r refuse to run unless ldconfig and start-stop-daemon are on PATH, and those
# live in the sbin folders, which a root shell's PATH does not always name (su without -).
set(ENV{PATH} "$ENV{PATH}:/usr/local/sbin:/usr/sbin:/sbin")
# dpkg refuses at once while another dpkg or apt holds its lock (anything else installing on
# the machine meanwhile): it is asked again until the lock is free. The limit is for a lock
# that is never let go.
function(dpkg_when_free result_var out_var)
  string(TIMESTAMP start "%s")
  set(again ON)
  while(again)
    execute_process(COMMAND dpkg ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(TIMESTAMP now "%s")
    math(EXPR waited "${now} - ${start}")
    if(result EQUAL 0 OR NOT out MATCHES "locked by another process|database is locked" OR waited GREATER 600)
      set(again OFF)
    else()
      execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
    endif()
  endwhile()
  set(${result_var} ${result} PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
# A failed dpkg -i may still leave a package half installed: it is removed all the same.
dpkg_when_free(installed install_out -i ${debs})
set(consumers package pkg-config)
if(NOT installed EQUAL 0)
  set(consumers)
endif()
set(failures)
foreach(via ${consumers})
  execute_process(COMMAND ${CMAKE_COMMAND} -DSETTINGS=${SETTINGS} -DNAME=deb/consumer-installed-${via}
                          -DVIA=${via} -DPREFIX=/usr -P ${CMAKE_CURRENT_LIST_DIR}/consumer_of_prefix.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message(STATUS "installed packages, consumer (${via}):\n${out}")
  if(NOT result EQUAL 0)
    list(APPEND failures ${via})
  endif()
endforeach()
dpkg_when_free(removed out -r libmeshpanel-diagnostics-dev libmeshpanel-dev)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "dpkg -i failed (${installed}):\n${install_out}")
endif()
if(NOT removed EQUAL 0)
  message(FATAL_ERROR "dpkg -r failed (${removed}):\n${out}")
endif()
if(failures)
  message(FATAL_ERROR "the consumer failed against the installed packages: ${failures}")
endif()
