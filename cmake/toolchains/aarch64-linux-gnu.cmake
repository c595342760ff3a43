# arm64: Debian's aarch64 cross compiler, tests under qemu-aarch64.
set(VELKARO_CROSS_TRIPLE aarch64-linux-gnu)
set(VELKARO_CROSS_PROCESSOR aarch64)
set(VELKARO_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
