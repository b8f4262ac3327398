# Builds Zenvel for 64-bit Windows with Debian's mingw-w64 and runs what it
# builds (the test programs under ctest) with wine:
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DZENVEL_GUI=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix flavour: the default win32 thread model has no std::thread.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 10 as the oldest system; Beast's templates overflow the default
# object file's section count; a static C++ runtime, so the programs run
# without mingw's DLLs beside them.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -Wa,-mbig-obj")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Header-only libraries come from the build machine one folder at a time,
# through a private include folder (cmake/cross_packages.cmake); all of
# /usr/include would put Linux's C headers before mingw's.
set(ZENVEL_CROSS_HEADERS /usr/include/boost /usr/include/nlohmann)
set(ZENVEL_CROSS_GTEST_SOURCE /usr/src/googletest)
# Debian ships no mingw build of libqrencode: its upstream tarball, fetched
# from Debian's sources into this folder by scripts/install-deps, is built
# with the cross compiler (cmake/qrencode_source.cmake).
set(ZENVEL_QRENCODE_SOURCE /usr/local/src/zenvel-deps/qrencode)

# Test programs run under wine, headless, in a prefix inside the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;${CMAKE_BINARY_DIR}/wine-prefix")
