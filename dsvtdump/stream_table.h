#ifndef DSVTDUMP_STREAM_TABLE_H
#define DSVTDUMP_STREAM_TABLE_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dsvtdump/capture_writer.h"
#include "dsvtdump/stream_report.h"
#include "dsvtdump/voice_writer.h"

namespace dstar {

// Why a stream was ended.
enum class StreamEnd {
    END_FRAME, // its end frame came
    SILENCE,   // a second went by without a packet of it
    LIMIT,     // the table was full: it was the one silent longest
    CLOSED,    // listening stopped while it was open
};

// A stream that has ended, with where it came from.
struct FinishedStream {
    std::unique_ptr<StreamReport> report;
    std::string source; // "127.0.0.1:40123"
    StreamEnd end = StreamEnd::CLOSED;
    // Datagrams the kernel dropped on the socket from just before its first
    // packet was read to its end: some may have been its own.
    uint32_t kernelDrops = 0;
    std::string captureFile; // with capturing: the file it went to, empty for none
    std::string voiceFile;   // with a voice writer: the WAV file its voice went to
    size_t voiceSamples = 0; // and the samples written there
};

// A datagram's sender: an IPv4 address and port, in host byte order.
struct DatagramSender {
    uint32_t address;
    uint16_t port;
};

// The streams open on the listener, put together as their datagrams arrive (by
// sender and stream identifier), with no socket of its own: the listener and the
// fuzzer feed it. A stream ends at its end frame, after a second without a
// packet (endSilent), or, when MAX_OPEN_STREAMS are open and another begins, as
// the one silent longest. Datagrams that are not link packets are counted. With
// a capture writer, each stream is written as it goes, and with a voice writer
// its voice, numbered as the streams began; the writers must outlive the table,
// and after a failed write the table takes nothing more.
class StreamTable {
public:
    static constexpr size_t MAX_OPEN_STREAMS = 4096;
    static constexpr int64_t SILENCE_NS = 1000000000;

    // capture, voice: null for none.
    explicit StreamTable(CaptureWriter* capture = nullptr, size_t maxOpenStreams = MAX_OPEN_STREAMS,
                         VoiceWriter* voice = nullptr);
    StreamTable(const StreamTable&) = delete;
    StreamTable& operator=(const StreamTable&) = delete;

    // Takes one datagram that arrived at receivedNs (CLOCK_REALTIME, for its
    // report's timing) and was taken at heardNs (on the clock that endSilent is
    // given, the monotonic one when listening), the kernel's drop count as of
    // then, and adds the streams it ends to finished. False when writing a
    // capture failed (error says why) or one had failed before.
    bool add(const uint8_t* bytes, size_t length, const DatagramSender& sender, int64_t receivedNs,
             int64_t heardNs, uint32_t kernelDrops, std::vector<FinishedStream>& finished,
             std::string& error);
    // The kernel's drop count as read from the socket itself, which may have
    // risen since the datagrams still queued were stamped with theirs. The count
    // the table keeps only rises (as the kernel's, modulo 2^32).
    void noteKernelDrops(uint32_t kernelDrops);
    // Ends the streams that have been silent for more than SILENCE_NS at nowNs.
    bool endSilent(int64_t nowNs, std::vector<FinishedStream>& finished, std::string& error);
    // Ends every stream still open, in the order they began. After a failed
    // write it still ends what it can of their captures (their rest and record
    // counts written), hands out none of them and gives false with the failure.
    bool finishAll(std::vector<FinishedStream>& finished, std::string& error);
    // Forgets every stream still open, removing what was written of their
    // captures: they are not to be reported. False with error when a file could
    // not be removed.
    bool discardAll(std::string& error);

    size_t openStreams() const { return streams.size(); }
    size_t datagrams() const { return datagramCount; }
    size_t strays() const { return strayCount; }         // not link packets
    size_t endedAtLimit() const { return limitCount; }   // ended to make room
    uint32_t kernelDrops() const { return latestDrops; } // as of the last datagram

private:
    struct OpenStream {
        uint64_t key;
        uint64_t order; // when it began, among all streams
        int64_t lastNs;
        uint32_t dropsBefore;
        FinishedStream stream;
        std::unique_ptr<StreamCapture> capture;
        std::unique_ptr<VoiceCapture> voice;
    };
    using Streams = std::list<OpenStream>; // the one silent longest first

    bool finish(Streams::iterator open, StreamEnd end, std::vector<FinishedStream>& finished,
                std::string& error);
    bool failWith(const std::string& reason, std::string& error);

    CaptureWriter* writer;
    VoiceWriter* voiceWriter;
    size_t limit;
    Streams streams;
    std::unordered_map<uint64_t, Streams::iterator> byKey;
    uint64_t began;
    size_t datagramCount;
    size_t strayCount;
    size_t limitCount;
    uint32_t latestDrops;
    bool failed;
    std::string failure;
};

// An address and port as "127.0.0.1:40123".
std::string senderText(const DatagramSender& sender);

} // namespace dstar

#endif
