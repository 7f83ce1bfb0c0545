# Cross build for Linux on armhf with Debian's cross compiler and the :armhf multiarch libraries
# (scripts/deps-cross installs both). Programs built here run under qemu-user, which is also how
# CTest runs the tests (no binfmt set-up needed).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC notes that the passing of some arguments changed in an old GCC release: everything here is
# built by one compiler, so the note says nothing.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
# Multiarch: the target's libraries sit beside the host's under /usr/lib/arm-linux-gnueabihf, its headers in
# /usr/include/arm-linux-gnueabihf and /usr/include; pkg-config must see only the target's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
find_program(MIVO_QEMU qemu-arm-static REQUIRED)
# No "-L /usr/arm-linux-gnueabihf": the multiarch C library (libc6:<arch>, which the target's libraries need anyway)
# provides the loader at its standard path, and the cross toolchain's own copy under /usr/arm-linux-gnueabihf is
# another build of it; mixing the two hangs threaded programs in their first futex wait.
set(CMAKE_CROSSCOMPILING_EMULATOR ${MIVO_QEMU})
