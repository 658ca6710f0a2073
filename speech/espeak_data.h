#ifndef SPEECH_ESPEAK_DATA_H
#define SPEECH_ESPEAK_DATA_H

// Where espeak-ng takes its data (espeak-ng-data) from. On Linux that is
// Debian's, where espeak-ng looks by itself. On Windows it is the folder that
// the zip puts beside the program, found from the program's own path wherever
// the zip was unpacked, and checked to hold the files of the build. One file
// for POSIX (espeak_data_posix.cpp), one for Windows (espeak_data_windows.cpp).

#include <string>

namespace dstar {

// The folder that holds espeak-ng-data, in UTF-8, for espeak_Initialize; empty
// where espeak-ng finds its own.
std::string espeakDataParent();

// False with reason where the data that espeak-ng would read is missing, or a
// file of it is missing or not the build's (its size is another).
bool espeakDataIsWhole(std::string& reason);

} // namespace dstar

#endif
