# Cross build for 32-bit ARM (armhf: ARMv7 with hard float, as armeabi-v7a) Linux.
set(MIVO_CROSS_PROCESSOR arm)
set(MIVO_CROSS_TRIPLE arm-linux-gnueabihf)
set(MIVO_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
