#ifndef DAPLOW_INPUT_SEQUENCE_H
#define DAPLOW_INPUT_SEQUENCE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "audio/audio_file.h"
#include "daplow/audio_encoding.h"
#include "daplow/recording_sequence.h"
#include "link/stream_header.h"
#include "link/voice_frame.h"
#include "speech/speech_synthesis.h"

namespace dstar {

class ArgumentDecoder;

// What a file holds, told by its first bytes: a DVTOOL recording (its magic), or
// anything else, which may be audio.
enum class InputKind { EMPTY, RECORDING, OTHER };
InputKind inputKindOf(const uint8_t* start, size_t length);

// Why the files cannot be played, or why the stream ended before its end: the
// file's place in the list, whether it could be opened at all, and why.
struct InputFailure {
    size_t index = 0;
    bool unopened = false; // the file could not be opened (why: the system's reason)
    bool stalled = false;  // a pipe gave no frame within RecordingSequence::STALL_LIMIT_MS
    std::string why;       // "it is empty", "it is neither ..."
    bool spoken = false;   // the text to say, not a file, failed
};

// The files of one stream in play order, recordings and audio (told apart by
// content), as one source of a header (the first recording's, or ownHeader where
// audio comes first) and frames. Recordings play as RecordingSequence plays them;
// audio is encoded ahead (AudioEncoding), numbered on from the frame before it,
// with the sync and filler slow data of a frame that carries nothing.
class InputSequence {
public:
    // callsign: the normalised repeater callsign; fileNameDecoder, when given, is
    // the decoder that read the names off the command line, and must outlive this.
    InputSequence(const wxArrayString& fileNames, const wxString& callsign,
                  ArgumentDecoder* fileNameDecoder = nullptr);
    InputSequence(const InputSequence&) = delete;
    InputSequence& operator=(const InputSequence&) = delete;

    // A text to speak before the files (-say); the files may then be none. Called
    // before open.
    void speakFirst(std::unique_ptr<SpeechSynthesis> spoken);
    // Looks into every file that can be read twice (every file but a pipe or a
    // device) and sees that it is a recording or audio that can be played whole,
    // opens the first and starts encoding. False, with failure, when a file will not
    // play: nothing of the stream may then be sent. Called once, first.
    bool open(InputFailure& failure);
    // The stream's header, once; null when the first recording's was refused (the
    // reader has logged why).
    std::unique_ptr<StreamHeader> takeHeader();
    // The same header before it is taken, to look at; null when there is none.
    const StreamHeader* firstHeader() const { return header.get(); }
    // The next frame; null at the end of the stream, or where a later file could not
    // be played (endedEarly), and from then on.
    std::unique_ptr<VoiceFrame> next();
    void close();
    // After next has given null: true, with failure, when the stream ended at a
    // file that could not be played.
    bool endedEarly(InputFailure& failure) const;

private:
    struct Segment {
        size_t firstIndex;                             // of its first file in the list
        std::unique_ptr<RecordingSequence> recordings; // null for one audio file, or the spoken text
        bool spoken = false;
    };
    bool examine(size_t index, InputKind& kind, std::unique_ptr<AudioFile>& audio, InputFailure& failure);
    std::unique_ptr<VoiceFrame> audioFrame(const uint8_t* voice);
    void enterSegment();

    wxArrayString fileNames;
    wxString callsign;
    ArgumentDecoder* fileNameDecoder;
    std::vector<Segment> segments;
    std::unique_ptr<SpeechSynthesis> spoken;
    std::unique_ptr<AudioEncoding> encoding;
    std::unique_ptr<StreamHeader> header;
    size_t current = 0;           // the segment being played
    unsigned nextNumber = 0;      // of an audio frame, in its superframe
    bool firstLookedInto = false; // the first file was examined: it is no pipe
    bool ended = false;
    InputFailure earlyEnd;
    bool endedAtFailure = false;
};

} // namespace dstar

#endif
