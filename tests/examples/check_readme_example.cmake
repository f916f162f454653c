# cmake -DCOMPILER=c++ -DREADME=README.md -DHEADING="One draw for many lines" -DINCLUDE=root
#       -DGENERATED_INCLUDE=<build>/meshpanel_export -DEXTRA_INCLUDE=dir -DOUTPUT=file.cpp -P check_readme_example.cmake
# Takes the first C++ block after the README's heading and compiles it as written: its
# includes must be all it needs.
file(READ ${README} text)
string(FIND "${text}" "## ${HEADING}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no heading '${HEADING}' in ${README}")
endif()
string(SUBSTRING "${text}" ${at} -1 text)
string(FIND "${text}" "```cpp\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "no C++ block after '${HEADING}'")
endif()
math(EXPR start "${start} + 7")
string(SUBSTRING "${text}" ${start} -1 text)
string(FIND "${text}" "\n```" end)
string(SUBSTRING "${text}" 0 ${end} code)
file(WRITE ${OUTPUT} "${code}\n")
set(includes -I${INCLUDE} -I${GENERATED_INCLUDE})
if(EXTRA_INCLUDE)
  list(APPEND includes -I${EXTRA_INCLUDE})
endif()
execute_process(COMMAND ${COMPILER} -std=c++17 -Wall -Wextra -Werror -fsyntax-only ${includes} ${OUTPUT}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the README's example under '${HEADING}' does not compile as written:\n${errors}")
endif()
