# Cross build for arm64 (arm64-v8a) Linux.
set(MIVO_CROSS_PROCESSOR aarch64)
set(MIVO_CROSS_TRIPLE aarch64-linux-gnu)
set(MIVO_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
