# armhf: Debian's 32-bit hard-float ARM cross compiler, tests under qemu-arm.
set(VELKARO_CROSS_TRIPLE arm-linux-gnueabihf)
set(VELKARO_CROSS_PROCESSOR arm)
set(VELKARO_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
