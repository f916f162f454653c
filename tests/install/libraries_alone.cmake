# Configures and builds the libraries alone, the way a project that adds meshpanel but
# none of its programs does, with FLTK, X11, GoogleTest and Google Benchmark hidden: none
# of them may be needed. The diagnostics library is then left out, and says so. Built
# without exceptions, as many graphics programs are.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(work ${WORK_DIR}/alone)
file(REMOVE_RECURSE ${work})
run("configuring the libraries alone" ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work}
    -G ${GENERATOR} ${FORWARD_OPTIONS} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS} -fno-exceptions"
    -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_PROGRAMS=OFF -DMESHPANEL_BUILD_EXAMPLES=OFF
    -DMESHPANEL_BUILD_BENCH=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_FLTK=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
if(NOT run_output MATCHES "the diagnostics library is off")
  message(FATAL_ERROR "the configure did not say that diagnostics is off:\n${run_output}")
endif()
run("building the libraries alone" ${CMAKE_COMMAND} --build ${work} -j 2)
foreach(lib geometry holder polyline)
  file(GLOB archive ${work}/${lib}/libmeshpanel_${lib}.a)
  if(NOT archive)
    message(FATAL_ERROR "libmeshpanel_${lib}.a was not built")
  endif()
endforeach()
if(EXISTS ${work}/diagnostics/libmeshpanel_diagnostics.a)
  message(FATAL_ERROR "the diagnostics library was built without FLTK")
endif()
