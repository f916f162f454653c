# MESHPANEL_BUILD_DIAGNOSTICS=OFF: refused at configure time while the programs, which need
# the diagnostics library, are on; taken, and said, with the programs and tests off.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(work ${WORK_DIR}/diagnostics-off)
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work} -G ${GENERATOR} ${FORWARD_OPTIONS}
                        -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_DIAGNOSTICS=OFF
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0 OR NOT out MATCHES "the programs and the tests need the diagnostics library")
  message(FATAL_ERROR "the programs were configured without the diagnostics library (${result}):\n${out}")
endif()
file(REMOVE_RECURSE ${work})
run("configuring the libraries without diagnostics" ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work}
    -G ${GENERATOR} ${FORWARD_OPTIONS} -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_PROGRAMS=OFF
    -DMESHPANEL_BUILD_DIAGNOSTICS=OFF)
if(NOT run_output MATCHES "diagnostics library is off \\(MESHPANEL_BUILD_DIAGNOSTICS is OFF\\)")
  message(FATAL_ERROR "the configure did not say why the diagnostics are off:\n${run_output}")
endif()
