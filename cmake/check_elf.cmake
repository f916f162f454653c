# cmake -DEXPECT=i386|x86_64 -DFILES="a;b" -P check_elf.cmake
# Fails unless every file is an ELF executable of the expected class and machine.
if(EXPECT STREQUAL "i386")
  set(want_class "01")      # ELFCLASS32
  set(want_machine "0300")  # EM_386, little endian
else()
  set(want_class "02")      # ELFCLASS64
  set(want_machine "3e00")  # EM_X86_64
endif()
foreach(f IN LISTS FILES)
  file(READ "${f}" head LIMIT 20 HEX)
  string(SUBSTRING "${head}" 0 8 magic)
  string(SUBSTRING "${head}" 8 2 class)
  string(SUBSTRING "${head}" 36 4 machine)
  if(NOT magic STREQUAL "7f454c46" OR NOT class STREQUAL want_class OR NOT machine STREQUAL want_machine)
    message(FATAL_ERROR "${f}: not an ${EXPECT} ELF executable (magic ${magic}, class ${class}, machine ${machine})")
  endif()
  message(STATUS "${f}: ${EXPECT} ELF")
endforeach()
