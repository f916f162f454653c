# cmake -DNM=nm -DCXXFILT=c++filt -DARCHIVES="a.a;b.a" -P global_names.cmake
# Fails when a library defines an external symbol outside namespace meshpanel. Allowed:
# names in meshpanel (functions, variables, and their vtables, typeinfo, guard variables
# and TLS wrappers), and the instantiations of the standard library's templates
# (std::, with its short forms such as Sa for std::allocator, and __gnu_cxx::) and the
# placement forms of operator new and delete that its inline code leaves behind as weak
# symbols in an unoptimised build, and what the compiler adds: the exception personality's
# reference, the 32-bit x86 PIC thunks, and AddressSanitizer's ODR indicator beside each
# meshpanel global; in a shared library also the linker's markers of its data's end.
set(meshpanel_name "_Z(T[VITSHW]|GV)?Z?N?[KVrOR]*(9meshpanel|St|S[abdios]|9__gnu_cxx)")
set(placement "_Zn[wa][jm]Pv$|_Zd[la]PvS_$")
set(allowed "^((__odr_asan\\.)?${meshpanel_name}|${placement}|DW\\.ref\\.__gxx_personality_v0$|__x86\\.get_pc_thunk\\.[a-z]+$|(__bss_start|_edata|_end)$)")
set(found)
foreach(archive IN LISTS ARCHIVES)
  execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${archive}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${archive}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(count 0)
  foreach(line IN LISTS lines)
    # posix format: "name type value size"; archive member headers end in "]:" or ":".
    if(line MATCHES ":$" OR NOT line MATCHES "^([^ ]+) [A-Za-z] ")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    math(EXPR count "${count} + 1")
    if(NOT name MATCHES "${allowed}")
      execute_process(COMMAND ${CXXFILT} ${name} OUTPUT_VARIABLE plain OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND found "${archive}: ${name} (${plain})")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "no defined symbols read from ${archive}")
  endif()
  message(STATUS "${archive}: ${count} external symbols")
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "global names defined by the libraries:\n  ${text}")
endif()
