# Compiles every header installed by install_prefix.cmake as the only include of a file,
# against the prefix alone, with a user's strict warnings as errors: a header that needs
# another included before it, includes one that is not installed, or warns in a program
# built with -Werror fails. With this build's compiler and flags (-m32 in the 32-bit build),
# and with the other of g++ and clang++ when it is installed; in C++17 and C++20.
#   -DCXX=<compiler> -DCXX_ID=<GNU|Clang>; the flags come from the build's settings.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(include_dir ${WORK_DIR}/prefix/include/meshpanel)
set(work ${WORK_DIR}/headers_alone)
file(REMOVE_RECURSE ${work})
file(GLOB_RECURSE headers RELATIVE ${include_dir} ${include_dir}/*.h)
if(NOT headers)
  message(FATAL_ERROR "no headers installed in ${include_dir}")
endif()

set(strict -Werror -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wundef -Wcast-qual -Wnon-virtual-dtor -Wzero-as-null-pointer-constant
    -Wdouble-promotion)
# g++'s -Wfloat-equal also flags Point::is_zero's exact tests against 0.0, which are meant;
# clang++ lets comparisons with a literal zero pass and flags the others.
set(strict_GNU)
set(strict_Clang -Wfloat-equal -Wdocumentation)

# The other compiler family by its usual name, when it is there.
set(other_GNU Clang clang++)
set(other_Clang GNU g++)
set(compilers ${CXX_ID} ${CXX})
list(GET other_${CXX_ID} 0 other_id)
list(GET other_${CXX_ID} 1 other_name)
find_program(other_compiler ${other_name})
if(other_compiler)
  list(APPEND compilers ${other_id} ${other_compiler})
endif()
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS} ${CXX_CONFIG_FLAGS}")

set(failures "")
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER ${header} name)
  set(source ${work}/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  set(pairs ${compilers})
  while(pairs)
    list(POP_FRONT pairs id compiler)
    foreach(std c++17 c++20)
      execute_process(COMMAND ${compiler} ${flags} -std=${std} ${strict} ${strict_${id}}
                              -I${include_dir} -fsyntax-only ${source}
                      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT result EQUAL 0 OR out)
        string(APPEND failures "${header} (${compiler} -std=${std}):\n${out}\n")
      endif()
    endforeach()
  endwhile()
endforeach()
list(LENGTH headers count)
list(JOIN compilers " " used)
message(STATUS "${count} headers, each alone, with: ${used}")
if(failures)
  message(FATAL_ERROR "installed headers that do not compile alone without warnings:\n${failures}")
endif()
