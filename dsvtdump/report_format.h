#ifndef DSVTDUMP_REPORT_FORMAT_H
#define DSVTDUMP_REPORT_FORMAT_H

#include <string>

#include "dsvtdump/listen_counts.h"
#include "dsvtdump/recording_inspector.h"
#include "dsvtdump/stream_report.h"
#include "dsvtdump/stream_table.h"

namespace dstar {

// How a finished stream is shown: a few lines of text for a person, or one JSON
// object on one line for a script. source names where the stream came from
// ("127.0.0.1:40123", or a file name).
std::string reportText(const StreamReport& report, const std::string& source);
std::string reportJson(const StreamReport& report, const std::string& source);

// A stream the listener took, with what listening adds: the kernel's drops
// while it was open, whether it was ended to make room, and (capturing) the
// file it went to.
std::string reportText(const FinishedStream& stream, bool capturing);
std::string reportJson(const FinishedStream& stream, bool capturing);

// What listening saw, for standard error at its end, as a capture tool says it:
// "dsvtdump: N datagrams received, M dropped by the kernel", with the failed
// reads when there were any, a line of the streams ended early when any were, and
// one of the datagrams -v did not show when there were any.
std::string listenSummary(const ListenCounts& counts, size_t maxOpenStreams);

// The report of a recording that was inspected (isRecording true), with its
// record count and where and why reading stopped.
std::string inspectionText(const RecordingInspection& inspection, const std::string& fileName);
std::string inspectionJson(const RecordingInspection& inspection, const std::string& fileName);

} // namespace dstar

#endif
