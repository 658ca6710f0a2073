# Cross-building for 64-bit arm: Raspberry Pi OS (64-bit) and Debian arm64.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake [-DCROSS_SYSROOT=...]
# scripts/build-cross arm64 does it with a sysroot of its own.
set(CROSS_TRIPLET aarch64-linux-gnu)
set(CROSS_PROCESSOR aarch64)
set(CROSS_DEBIAN_ARCHITECTURE arm64)
set(CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
