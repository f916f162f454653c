# cmake -DDOXYGEN=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -DVERSION=... [-DSTRICT=ON] -P run_doxygen.cmake
# Runs docs/Doxyfile from the source tree; STRICT turns every warning (an undocumented
# public name among them) into a failure. The pictures of docs/ go beside the pages, where
# the README's docs/... paths find them; a page showing a picture that is not there fails.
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

set(html ${OUTPUT_DIR}/html)
file(REMOVE_RECURSE ${html}/docs)
file(COPY ${SOURCE_DIR}/docs/ DESTINATION ${html}/docs
     FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")

# Doxygen copies only the pictures it knows of; the others keep the path they are given,
# relative to the page.
file(GLOB pages ${html}/*.html)
set(missing "")
foreach(page IN LISTS pages)
  file(READ ${page} text)
  # <img src> for most pictures, <object data> for an SVG shown by \image.
  string(REGEX MATCHALL "<(img [^>]*src|object [^>]*data)=\"[^\"]+\"" images "${text}")
  foreach(image IN LISTS images)
    string(REGEX REPLACE ".*(src|data)=\"([^\"]+)\"" "\\2" src "${image}")
    if(NOT src MATCHES "^[a-z]+:" AND NOT EXISTS ${html}/${src})
      get_filename_component(name ${page} NAME)
      string(APPEND missing "  ${name}: ${src}\n")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "pages showing pictures that are not in ${html}:\n${missing}")
endif()
