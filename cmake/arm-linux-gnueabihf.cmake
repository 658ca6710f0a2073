# Cross-building for 32-bit arm with hardware floating point: Raspberry Pi OS
# (32-bit) and Debian armhf.
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake [-DCROSS_SYSROOT=...]
# scripts/build-cross armhf does it with a sysroot of its own.
set(CROSS_TRIPLET arm-linux-gnueabihf)
set(CROSS_PROCESSOR arm)
set(CROSS_DEBIAN_ARCHITECTURE armhf)
set(CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
