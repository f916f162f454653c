# cmake -DDOXYGEN=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -DVERSION=... [-DSTRICT=ON] -P run_doxygen.cmake
# Runs docs/Doxyfile from the source tree; STRICT turns every warning (an undocumented
# public name among them) into a failure.
file(READ ${SOURCE_DIR}/docs/Doxyfile config)
string(APPEND config "\nOUTPUT_DIRECTORY = \"${OUTPUT_DIR}\"\nPROJECT_NUMBER = ${VERSION}\n")
if(STRICT)
  string(APPEND config "WARN_AS_ERROR = FAIL_ON_WARNINGS\n")
endif()
file(MAKE_DIRECTORY ${OUTPUT_DIR})
file(WRITE ${OUTPUT_DIR}/Doxyfile "${config}")
execute_process(COMMAND ${DOXYGEN} ${OUTPUT_DIR}/Doxyfile WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "doxygen failed (${result})")
endif()
