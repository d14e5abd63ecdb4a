# Cross-build for 64-bit Windows with Debian's mingw-w64 toolchain
# (packages g++-mingw-w64-x86-64 and binutils-mingw-w64-x86-64), in its
# posix thread model: std::thread and std::mutex as on Linux. The programs
# and the DLL are linked -static, so its winpthread comes inside them and
# they import only KERNEL32 and msvcrt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DORVEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DORVEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DORVEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DORVEL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DORVEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
