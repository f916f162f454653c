# The API reference from the public headers' /// comments: `make docs` (the docs target)
# writes build/<preset>/docs/html; a test fails on any undocumented public name.
find_program(MESHPANEL_DOXYGEN doxygen)
if(NOT MESHPANEL_DOXYGEN)
  message(STATUS "meshpanel: doxygen not found, so the docs target is off")
  return()
endif()

set(meshpanel_doxygen_run
    ${CMAKE_COMMAND} -DDOXYGEN=${MESHPANEL_DOXYGEN} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DVERSION=${PROJECT_VERSION})
add_custom_target(docs
    COMMAND ${meshpanel_doxygen_run} -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/docs
            -P ${PROJECT_SOURCE_DIR}/cmake/run_doxygen.cmake
    COMMENT "API reference in ${PROJECT_BINARY_DIR}/docs/html"
    VERBATIM)

if(meshpanel_testing)
  add_test(NAME docs_public_names_documented
           COMMAND ${meshpanel_doxygen_run} -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/docs-test
                   -DSTRICT=ON -P ${PROJECT_SOURCE_DIR}/cmake/run_doxygen.cmake)
endif()
