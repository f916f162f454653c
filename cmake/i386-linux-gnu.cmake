# 32-bit x86 on a Debian multiarch host. Plain -m32, as a 32-bit user of the library would
# build: meshpanel's own targets add -msse2 -mfpmath=sse themselves (SSE2 arithmetic makes
# float and double round exactly as on x86-64; x87 excess precision would change the
# tessellator's results), and the consumers the tests build show that theirs need not.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# Look for libraries and CMake packages in the i386 tree only; programs come from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
# Tests of a 32-bit build run natively on the x86-64 host.
set(CMAKE_CROSSCOMPILING_EMULATOR "")
