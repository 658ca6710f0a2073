#ifndef DSVTDUMP_INSPECTION_H
#define DSVTDUMP_INSPECTION_H

#include <string>

#include "link/program_front.h"

namespace dstar {

// dsvtdump -r: shows what the recording named fileName (UTF-8) holds, read a
// record at a time, as text or one JSON line. Gives the exit status: 0, or 1 after front's refusal when the
// file cannot be read (it must be a regular file or a pipe) or is not a DVTOOL
// recording.
int inspectRecordingFile(const std::string& fileName, bool json, ProgramFront& front);

} // namespace dstar

#endif
