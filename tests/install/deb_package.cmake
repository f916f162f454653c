# Builds the .deb packages as `make deb` does (prefix /usr, the libraries alone, shared),
# checks their dependencies, contents and exported names, unpacks them with dpkg -x into a
# root of their own, removes the build they came from and builds the consumer against that
# root, which must load meshpanel from there; no root rights needed for that. Then, as
# root, in the native release build, installs them for real with dpkg -i (which refuses
# packages whose Depends are not installed), builds the consumer against /usr and removes
# them again.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(work ${WORK_DIR}/deb)
file(REMOVE_RECURSE ${work})
run("configuring for the package" ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work}/build
    -G ${GENERATOR} ${FORWARD_OPTIONS} -DCMAKE_INSTALL_PREFIX=/usr -DMESHPANEL_INSTALL=ON
    -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_PROGRAMS=OFF -DMESHPANEL_BUILD_EXAMPLES=OFF
    -DMESHPANEL_BUILD_BENCH=OFF -DBUILD_SHARED_LIBS=ON)
run("building for the package" ${CMAKE_COMMAND} --build ${work}/build -j 2)
run("cpack -G DEB" ${CMAKE_CPACK_COMMAND} -G DEB -B ${work}/out --config ${work}/build/CPackConfig.cmake)

# What each package must depend on: the Debian package owning the headers it includes.
# From the line that names the file: dpkg-query may warn on the way (while another dpkg
# changes the database, say), and the warnings are no package.
function(owner_of file out)
  execute_process(COMMAND dpkg-query -S ${file} RESULT_VARIABLE result OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors)
  string(REPLACE "." "\\." quoted "${file}")
  if(NOT result EQUAL 0 OR NOT listing MATCHES "(^|\n)([^:,\n]+)[^\n]*: ${quoted}(\n|$)")
    message(FATAL_ERROR "dpkg-query -S ${file} failed (${result}):\n${listing}${errors}")
  endif()
  set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
owner_of(/usr/include/GL/gl.h gl_dev)
# The runtime packages' system dependencies come from dpkg-shlibdeps: among them the
# package of the OpenGL library that the holder loads, and of FLTK's GL library for
# diagnostics.
function(owner_of_needed library pattern out)
  run("readelf -d ${library}" readelf -d ${library})
  if(NOT run_output MATCHES "Shared library: \\[(${pattern})\\]")
    message(FATAL_ERROR "${library} needs no library like ${pattern}:\n${run_output}")
  endif()
  owner_of(/usr/lib/${LIBRARY_ARCHITECTURE}/${CMAKE_MATCH_1} owner)
  set(${out} ${owner} PARENT_SCOPE)
endfunction()
owner_of_needed(${work}/build/holder/libmeshpanel_holder.so.0 "lib(Open)?GL\\.so[.0-9]*" gl_runtime)
set(version "\\(= [0-9.]+\\)")
set(expected libmeshpanel0 "(.*, )?${gl_runtime}(, .*)?"
             libmeshpanel-dev "libmeshpanel0 ${version}, ${gl_dev}")
if(HAVE_DIAGNOSTICS)
  owner_of(/usr/include/FL/Fl.H fltk_dev)
  owner_of_needed(${work}/build/diagnostics/libmeshpanel_diagnostics.so.0 "libfltk_gl\\.so[.0-9]*"
                  fltk_gl_runtime)
  list(APPEND expected
       libmeshpanel-diagnostics0 "libmeshpanel0 ${version}, (.*, )?${fltk_gl_runtime}( \\([^)]*\\))?(, .*)?"
       libmeshpanel-diagnostics-dev
       "libmeshpanel-dev ${version}, libmeshpanel-diagnostics0 ${version}, ${fltk_dev}")
endif()

# Which package holds what: the versioned libraries in the runtime packages, the link
# names, headers and CMake files in the -dev ones, and no archive anywhere.
# (The folder is the multiarch one where GNUInstallDirs takes it, plain lib elsewhere.)
set(libdir "usr/lib/([^/]+/)?")
set(contents_libmeshpanel0 "${libdir}libmeshpanel_polyline\\.so\\.0 " "${libdir}libmeshpanel_polyline\\.so\\.0\\.[0-9.]+$")
set(contents_libmeshpanel-dev "${libdir}libmeshpanel_polyline\\.so " "include/meshpanel/polyline/export\\.h$"
    "cmake/meshpanel/meshpanelConfig\\.cmake$")
set(contents_libmeshpanel-diagnostics0 "${libdir}libmeshpanel_diagnostics\\.so\\.0 ")
set(contents_libmeshpanel-diagnostics-dev "${libdir}libmeshpanel_diagnostics\\.so ")
set(not_contents_libmeshpanel0 "\\.h$" "\\.so " "\\.a$" "diagnostics")
set(versioned " \\./[^ ]*\\.so\\.0[.0-9]*( ->|$)")
set(not_contents_libmeshpanel-dev "${versioned}" "\\.a$")
set(not_contents_libmeshpanel-diagnostics0 "\\.h$" "\\.so " "\\.a$" "polyline")
set(not_contents_libmeshpanel-diagnostics-dev "${versioned}" "\\.a$")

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
  run("dpkg-deb -c ${deb}" dpkg-deb -c ${deb})
  string(REPLACE "\n" ";" listing "${run_output}")
  foreach(pattern IN LISTS contents_${package})
    set(listed ${listing})
    list(FILTER listed INCLUDE REGEX "${pattern}")
    if(NOT listed)
      message(FATAL_ERROR "${package} lacks ${pattern}:\n${run_output}")
    endif()
  endforeach()
  foreach(pattern IN LISTS not_contents_${package})
    set(listed ${listing})
    list(FILTER listed INCLUDE REGEX "${pattern}")
    if(listed)
      message(FATAL_ERROR "${package} holds what it should not (${pattern}):\n${listed}")
    endif()
  endforeach()
  run("dpkg -x ${deb}" dpkg-deb -x ${deb} ${root})
  list(APPEND debs ${deb})
endwhile()

if(NOT EXISTS ${root}/usr/include/meshpanel/polyline/polyline.h)
  message(FATAL_ERROR "the package lacks include/meshpanel/polyline/polyline.h")
endif()
file(GLOB_RECURSE libraries ${root}/usr/lib/libmeshpanel_*.so.0)
run("checking the exported names" ${CMAKE_COMMAND} -DNM=nm -DREADELF=readelf -DCXXFILT=c++filt
    "-DLIBRARIES=${libraries}" -DINCLUDE_DIR=${root}/usr/include/meshpanel
    -DBUILD_DIR=${work}/build -P ${CMAKE_CURRENT_LIST_DIR}/exported_names.cmake)
message(STATUS "${run_output}")
# The consumers must run on what the packages hold alone.
file(REMOVE_RECURSE ${work}/build)
build_consumer(${work}/consumer-package ${root}/usr package SHARED UNPACKED)
build_consumer(${work}/consumer-pkg-config ${root}/usr pkg-config SHARED UNPACKED)
if(HAVE_DIAGNOSTICS)
  build_consumer(${work}/consumer-diagnostics ${root}/usr package DIAGNOSTICS SHARED UNPACKED)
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
  execute_process(COMMAND dpkg-query -W -f=\${db:Status-Abbrev}\\n libmeshpanel-dev libmeshpanel0
                  OUTPUT_VARIABLE status ERROR_QUIET)
endif()
if(NOT SYSTEM_INSTALL OR NOT uid STREQUAL "0" OR status MATCHES "(^|\n)ii")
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
                          -DVIA=${via} -DPREFIX=/usr -DSHARED=ON -P ${CMAKE_CURRENT_LIST_DIR}/consumer_of_prefix.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message(STATUS "installed packages, consumer (${via}):\n${out}")
  if(NOT result EQUAL 0)
    list(APPEND failures ${via})
  endif()
endforeach()
dpkg_when_free(removed out -r libmeshpanel-diagnostics-dev libmeshpanel-diagnostics0 libmeshpanel-dev
               libmeshpanel0)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "dpkg -i failed (${installed}):\n${install_out}")
endif()
if(NOT removed EQUAL 0)
  message(FATAL_ERROR "dpkg -r failed (${removed}):\n${out}")
endif()
if(failures)
  message(FATAL_ERROR "the consumer failed against the installed packages: ${failures}")
endif()
