# cmake -DCOMPILER=c++ -DSOURCE=refused_point_types.cpp -DINCLUDE=root
#       -DGENERATED_INCLUDE=<build>/meshpanel_export -P check_refusal.cmake
# Compiles each case of SOURCE on its own: case 0 must compile; every other case must fail
# with its expected words in a short error (a list of every form that did not fit would run
# to well over a hundred lines).
set(max_lines 15)
set(cases
    "0|"
    "1|polyline takes points as Vec2, Point, std::array"
    "2|polyline takes points as Vec2, Point, std::array"
    "3|derived from Vec2 with data of its own"
    "4|derived from Vec2 with data of its own"
    "5|polyline takes widths as double or float"
    "6|polyline takes points as Vec2, Point, std::array")
set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 number)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 1)
    list(GET parts 1 expected)
  endif()
  execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only -I${INCLUDE} -I${GENERATED_INCLUDE} -DREFUSED_CASE=${number} ${SOURCE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX MATCHALL "\n" newlines "${out}")
  list(LENGTH newlines lines)
  if(number EQUAL 0)
    if(NOT result EQUAL 0)
      string(APPEND failures "case 0 (taken types) does not compile:\n${out}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "case ${number} compiles\n")
  else()
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "case ${number}: no '${expected}' in:\n${out}\n")
    elseif(lines GREATER max_lines)
      string(APPEND failures "case ${number}: ${lines} lines of errors, more than ${max_lines}:\n${out}\n")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
