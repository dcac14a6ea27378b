# Cross build for 64-bit ARM (Raspberry Pi OS 64-bit, most ARM boards of today) with Debian's
# cross compiler and the arm64 libraries installed beside the machine's own (multiarch).
set(RAFFLE_CROSS_TRIPLET aarch64-linux-gnu)
set(RAFFLE_CROSS_QEMU qemu-aarch64)
set(RAFFLE_DEBIAN_ARCH arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
