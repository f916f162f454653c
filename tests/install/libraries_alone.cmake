# Configures and builds the libraries alone, the way a project that adds meshpanel but
# none of its programs does, with FLTK, X11, GoogleTest and Google Benchmark hidden: none
# of them may be needed. The diagnostics library is then left out, and says so. Built
# without exceptions, as many graphics programs are.
# Then the geometry, holder, batch and tessellator tests, with FLTK and X11 still hidden and
# no X display: built and run, they show that the libraries' own tests need no window system.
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

set(work ${WORK_DIR}/alone-tests)
file(REMOVE_RECURSE ${work})
run("configuring the window-free tests" ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work}
    -G ${GENERATOR} ${FORWARD_OPTIONS} -DMESHPANEL_WINDOW_TESTS=OFF
    -DMESHPANEL_BUILD_PROGRAMS=OFF -DMESHPANEL_BUILD_EXAMPLES=OFF -DMESHPANEL_BUILD_BENCH=OFF
    -DMESHPANEL_INSTALL=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_FLTK=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
if(NOT run_output MATCHES "the window tests are off")
  message(FATAL_ERROR "the configure did not say that the window tests are off:\n${run_output}")
endif()
run("building the window-free tests" ${CMAKE_COMMAND} --build ${work} -j 3)
# Every suite of the four libraries is there, and nothing that opens a window.
foreach(suite geometry_test holder_test triangle_batch_alloc_test polyline_test polyline_alloc_test
              batch_polyline_alloc_test polyline_digest_test)
  file(GLOB_RECURSE built ${work}/tests/${suite})
  if(NOT built)
    message(FATAL_ERROR "${suite} was not built")
  endif()
endforeach()
file(GLOB_RECURSE window_tests ${work}/tests/*pixels_test ${work}/tests/demo_test)
if(window_tests)
  message(FATAL_ERROR "tests that open windows were built: ${window_tests}")
endif()
run("running the window-free tests" ${CMAKE_COMMAND} -E env --unset=DISPLAY
    ${CMAKE_CTEST_COMMAND} --test-dir ${work} -j 3 --output-on-failure)
string(REGEX MATCH "[0-9]+% tests passed[^\n]*" summary "${run_output}")
message(STATUS "the window-free tests: ${summary}")
