#ifndef AUDIO_FILE_OFFSET_H
#define AUDIO_FILE_OFFSET_H

// Offsets in an open file in 64 bits, where std::ftell's long may have 32
// (Windows, armhf). One file for POSIX (file_offset_posix.cpp), one for Windows
// (file_offset_windows.cpp).

#include <cstdint>
#include <cstdio>

namespace dstar {

// Moves file to its end: its length in bytes, or -1 when that fails (errno says
// why; EOVERFLOW where the system's offsets cannot hold it).
int64_t seekFileEnd(std::FILE* file);

} // namespace dstar

#endif
