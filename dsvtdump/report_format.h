#ifndef DSVTDUMP_REPORT_FORMAT_H
#define DSVTDUMP_REPORT_FORMAT_H

#include <string>

#include "dsvtdump/recording_inspector.h"
#include "dsvtdump/stream_report.h"
#include "dsvtdump/stream_table.h"

namespace dstar {

// How a finished stream is shown: a few lines of text for a person, or one JSON
// object on one line for a script. source names where the stream came from
// ("127.0.0.1:40123", or a file name).
std::string reportText(const StreamReport& report, const std::string& source);
std::string reportJson(const StreamReport& report, const std::string& source);
// The text report's line of a stream's voice, after its frames' line when it
// has frames: "  voice: 21 frames decoded, 3 bit errors corrected, 1 frame not
// correctable".
std::string voiceText(const StreamFacts& facts);

// A stream the listener took, with what listening adds: the kernel's drops
// while it was open, whether it was ended to make room, (capturing) the file it
// went to and (voicing) the WAV file of its voice.
std::string reportText(const FinishedStream& stream, bool capturing, bool voicing = false);
std::string reportJson(const FinishedStream& stream, bool capturing, bool voicing = false);

// What listening has seen, for the line at its end.
struct ListenCounts {
    size_t received = 0;       // datagrams read
    uint32_t dropped = 0;      // datagrams the kernel dropped, its queue full
    size_t failedReads = 0;    // reads of the socket that failed and were tried again
    size_t strays = 0;         // datagrams that were not link packets
    size_t endedAtLimit = 0;   // streams ended to make room for a new one
    size_t straysNotShown = 0; // with -v: not kept, more having come at once than it holds
};

// What listening saw, for standard error at its end, as a capture tool says it:
// "dsvtdump: N datagrams received, M dropped by the kernel", with the failed
// reads when there were any, a line of the streams ended early when any were, and
// one of the datagrams -v did not show when there were any.
std::string listenSummary(const ListenCounts& counts, size_t maxOpenStreams);

// The report of a recording that was inspected (isRecording true), with its
// record count, where and why reading stopped, and the WAV file of its voice
// when one was written (voiceFile).
std::string inspectionText(const RecordingInspection& inspection, const std::string& fileName);
std::string inspectionJson(const RecordingInspection& inspection, const std::string& fileName);

} // namespace dstar

#endif
