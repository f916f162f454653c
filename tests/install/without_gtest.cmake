# The top-level configure on a machine without GoogleTest: it succeeds and says that the
# tests are off, so `make run` works before `make test` has installed the test libraries.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(work ${WORK_DIR}/without-gtest)
file(REMOVE_RECURSE ${work})
run("configuring without GoogleTest" ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work}
    -G ${GENERATOR} ${FORWARD_OPTIONS} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
if(NOT run_output MATCHES "GoogleTest not found, so the tests are off")
  message(FATAL_ERROR "the configure did not say that the tests are off:\n${run_output}")
endif()
if(EXISTS ${work}/CTestTestfile.cmake)
  message(FATAL_ERROR "tests were set up without GoogleTest")
endif()
