# Cross-builds the engine and pelk-cli for 64-bit Windows with Debian's g++-mingw-w64-x86-64-posix (the
# POSIX thread model, which std::thread and std::jthread need). Configure with
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELK_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${PELK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PELK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the executables through Wine.
find_program(PELK_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PELK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PELK_WINE})
endif()
