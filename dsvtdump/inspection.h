#ifndef DSVTDUMP_INSPECTION_H
#define DSVTDUMP_INSPECTION_H

#include <string>

#include "link/program_front.h"

namespace dstar {

// What the command line asks of reading a recording.
struct InspectOptions {
    bool json = false;       // the report as one JSON line
    bool parameters = false; // a JSON line of each frame's voice parameters instead of the report
    bool voicing = false;    // its voice written to voiceFile, as a WAV file
    std::string voiceFile;
};

// dsvtdump -r: shows what the recording named fileName (UTF-8) holds, read a
// record at a time, as text or one JSON line, or the parameters of each voice
// frame; and writes its voice as a WAV file. Gives the exit status: 0, or 1
// after front's refusal when the file cannot be read (it must be a regular file
// or a pipe) or is not a DVTOOL recording, or when the WAV file cannot be
// written (said before reading, where it can be, otherwise after the report).
int inspectRecordingFile(const std::string& fileName, const InspectOptions& options, ProgramFront& front);

} // namespace dstar

#endif
