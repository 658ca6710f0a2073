#ifndef DSVTDUMP_STREAM_REPORT_H
#define DSVTDUMP_STREAM_REPORT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "slow_data/dprs_sentence.h"
#include "slow_data/slow_data_decoder.h"
#include "voice/voice_decoder.h"

namespace dstar {

// What one stream has brought so far.
struct StreamFacts {
    uint16_t streamId = 0;
    std::unique_ptr<StreamHeader> header; // the first copy; null until a header came
    size_t headerCopies = 0;              // headers with its flags, callsigns and suffix
    ChecksumVerdict checksum = ChecksumVerdict::NONE;
    // The latest header whose flags, callsigns or suffix differ from the first's
    // (null when none did), its checksum's verdict, how many headers came that
    // differ from the first, and how many frames had come before the latest's first
    // copy.
    std::unique_ptr<StreamHeader> changedHeader;
    ChecksumVerdict changedChecksum = ChecksumVerdict::NONE;
    size_t changedCopies = 0;
    size_t changedAfterFrames = 0;
    size_t frames = 0; // data frames, the end frame not counted
    uint8_t firstSequence = 0;
    uint8_t lastSequence = 0;
    // Frames whose number is not the one after the previous frame's (0 after 20):
    // a number missing, repeated or out of order.
    size_t sequenceErrors = 0;
    bool ended = false; // the end frame came
    uint8_t endSequence = 0;
    int64_t firstNs = 0; // arrival of the first and the last packet
    int64_t lastNs = 0;
    // Against the 20 ms grid counted from the last header copy before the first
    // frame: frame n is due 20 * (n + 1) ms after it. Only when a header came first.
    bool arrivalTimes = true; // false for a recording: then the duration is frames * 20 ms
    bool timed = false;
    int64_t maximumLatenessNs = 0;
    int64_t totalLatenessNs = 0;
    // The frames' voice, decoded as they came: the frames decoded, the bit errors
    // that the error correction corrected in them, the frames whose bits it could
    // not correct, and the frame slots that the numbering says were lost between
    // two frames (missingFramesBefore: a number other than the next, but for the
    // same number again or one outside 0 to 20, follows as many lost frames as
    // the superframe count puts between them, 1 to 19).
    size_t voiceFrames = 0;
    size_t correctedBits = 0;
    size_t uncorrectableFrames = 0;
    size_t missingFrames = 0;
};

// The frame slots lost between a frame numbered previous (0 to 20, the
// end-of-stream flag cleared) and the next one received, numbered next: 0 when
// next follows previous, repeats it, or either is outside 0 to 20.
size_t missingFramesBefore(uint8_t previous, uint8_t next);

// The D-PRS sentence of a stream's GPS data, as its report shows it.
struct SentenceFound {
    bool found = false; // false when no run of GPS data holds the start of a sentence
    bool cut = false;   // the stream ended within the sentence
    // Its bytes, to its carriage return or, when cut, to the end of what came.
    std::string sentence;
    // The library's reading of it, whose report is null unless its check value
    // holds and it reads as a position (never when cut).
    DprsReading reading;
};

// Puts one stream together packet by packet as it arrives: its header and how
// many copies came, its frames' count, numbering and timing, its end frame and
// its slow data and its voice (decoded by a decoder of the stream's own, made at
// its first frame). Packets of other streams and datagrams that are not link
// packets are refused, so the caller can count them.
class StreamReport {
public:
    // timed false: the packets carry no arrival times (a recording), and the
    // frames are not set against the grid.
    explicit StreamReport(uint16_t streamId, bool timed = true);
    StreamReport(const StreamReport&) = delete;
    StreamReport& operator=(const StreamReport&) = delete;

    // False, and nothing changes, when bytes are not a header or voice packet of
    // this stream.
    bool add(const uint8_t* bytes, size_t length, int64_t receivedNs);
    // A header or a frame of this stream, as a packet of it carries them: an end
    // frame is one whose sequence byte has the end-of-stream flag. A frame
    // added with `voice` false (a recording's end, played, whose voice bytes
    // are the end pattern) counts as a frame but is not decoded: no decoded
    // frame, no bit corrected, and lastVoice() stays as it was.
    void addHeader(std::unique_ptr<StreamHeader> header, ChecksumVerdict checksum, int64_t receivedNs);
    void addFrame(const VoiceFrame& frame, int64_t receivedNs, bool voice = true);

    const StreamFacts& facts() const { return known; }
    const SlowDataDecoder& slowData() const { return decoder; }
    // The sentence to show of the runs of GPS data so far.
    SentenceFound sentence() const;
    // The last frame's voice, decoded; null before a frame came. Its samples
    // follow missingBeforeLast() slots of lost frames (those before a frame
    // that was no voice among them; those after the last voice are in no file).
    const DecodedVoiceFrame* lastVoice() const { return decoded.get(); }
    size_t missingBeforeLast() const { return missingBefore; }

private:
    void noteArrival(int64_t receivedNs);
    void decodeVoice(const VoiceFrame& frame);

    StreamFacts known;
    SlowDataDecoder decoder;
    bool timing;
    int64_t gridStartNs;
    std::unique_ptr<VoiceDecoder> voiceDecoder;
    std::unique_ptr<DecodedVoiceFrame> decoded;
    size_t missingBefore;
    bool lastWasVoice;
};

} // namespace dstar

#endif
