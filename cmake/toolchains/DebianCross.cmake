# The part of the cross toolchains shared by every target: Linux on MIVO_CROSS_PROCESSOR with
# Debian's cross compiler for MIVO_CROSS_TRIPLE and the target's multiarch libraries (scripts/arm
# installs both). Programs built here run under qemu-user (MIVO_CROSS_QEMU), which is also how
# CTest runs the tests (no binfmt set-up needed).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MIVO_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${MIVO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MIVO_CROSS_TRIPLE}-g++)
# GCC notes that the passing of some arguments changed in an old GCC release: everything here is
# built by one compiler, so the note says nothing.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
set(CMAKE_LIBRARY_ARCHITECTURE ${MIVO_CROSS_TRIPLE})
# Multiarch: the target's libraries sit beside the host's under /usr/lib/TRIPLE, its headers in
# /usr/include/TRIPLE and /usr/include; pkg-config must see only the target's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${MIVO_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH /usr/${MIVO_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
find_program(MIVO_QEMU ${MIVO_CROSS_QEMU} REQUIRED)
# No "-L /usr/TRIPLE": the multiarch C library (libc6:ARCH, which the target's libraries need
# anyway) provides the loader at its standard path, and the cross toolchain's own copy under
# /usr/TRIPLE is another build of it; mixing the two hangs threaded programs in their first futex
# wait.
set(CMAKE_CROSSCOMPILING_EMULATOR ${MIVO_QEMU})
