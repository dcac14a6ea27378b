# Cross build for 32-bit ARM with hardware floating point (Raspberry Pi OS 32-bit, older boards)
# with Debian's cross compiler and the armhf libraries installed beside the machine's own.
set(RAFFLE_CROSS_TRIPLET arm-linux-gnueabihf)
set(RAFFLE_CROSS_QEMU qemu-arm)
set(RAFFLE_DEBIAN_ARCH armhf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
