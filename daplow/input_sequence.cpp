/*
 * Turns a list of files, and perhaps a spoken text, into one stream header and a run of voice
 * frames. open examines the files and cuts the list into segments: neighbouring recordings share
 * one, while each audio file and the text have their own. One encoder, started there, serves the
 * audio segments. next then walks the segments through current, and nextNumber carries the frame
 * numbering across their borders. A failure on the way is kept in earlyEnd, which endedEarly hands
 * out.
 */
#include "daplow/input_sequence.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "link/argument_decoder.h"
#include "link/own_header.h"
#include "link/stop_signals.h"
#include "recording/recording_layout.h"
#include "slow_data/slow_data_layout.h"

namespace dstar {

namespace {

// The slow data of a frame that carries nothing: filler blocks, scrambled.
std::array<uint8_t, SLOW_DATA_LENGTH> fillerSlowData()
{
    std::array<uint8_t, SLOW_DATA_LENGTH> bytes;
    bytes.fill(SLOW_DATA_FILLER);
    scrambleSlowData(bytes.data());
    return bytes;
}

// The bytes of a file opened by its name as given, for libsndfile to read through.
AudioBytes bytesOf(std::unique_ptr<wxFFile> opened)
{
    // Shared by the four callbacks, which thus work on one file position and keep the file open
    // until the last of them is gone.
    const std::shared_ptr<wxFFile> file(std::move(opened));
    AudioBytes bytes;
    bytes.length = [file]() -> int64_t {
        wxLogNull quiet;
        return file->Length();
    };
    bytes.seek = [file](int64_t offset, int whence) -> int64_t {
        wxLogNull quiet;
        const wxSeekMode mode = whence == SEEK_SET ? wxFromStart
            : whence == SEEK_CUR                   ? wxFromCurrent
                                                   : wxFromEnd;
        if (!file->Seek(offset, mode))
            return -1;
        return file->Tell();
    };
    bytes.read = [file](void* buffer, size_t count) {
        wxLogNull quiet;
        return file->Read(buffer, count);
    };
    bytes.position = [file]() -> int64_t {
        wxLogNull quiet;
        return file->Tell();
    };
    return bytes;
}

} // namespace

InputKind inputKindOf(const uint8_t* start, size_t length)
{
    if (length == 0)
        return InputKind::EMPTY;
    // The length is tested first, so that a file shorter than the magic is not compared past its
    // end; it counts as OTHER.
    if (length >= RECORDING_MAGIC_LENGTH &&
        std::equal(RECORDING_MAGIC, RECORDING_MAGIC + RECORDING_MAGIC_LENGTH, start))
        return InputKind::RECORDING;
    return InputKind::OTHER;
}

InputSequence::InputSequence(const wxArrayString& fileNames, const wxString& callsign,
                             ArgumentDecoder* fileNameDecoder)
    : fileNames(fileNames), callsign(callsign), fileNameDecoder(fileNameDecoder)
{
}

void InputSequence::speakFirst(std::unique_ptr<SpeechSynthesis> spokenText)
{
    spoken = std::move(spokenText);
}

bool InputSequence::open(InputFailure& failure)
{
    if (fileNames.IsEmpty() && !spoken)
        return false;
    std::vector<AudioInput> sources; // of the audio segments, in their order
    if (spoken) {
        segments.push_back({0, nullptr, true});
        sources.push_back({SampleSource(std::move(spoken)), false});
    }
    wxArrayString run; // the recordings of the segment being gathered
    size_t runStart = 0;
    // Makes one segment of the recordings gathered so far, if any. With recordings at 0 and 1,
    // audio at 2 and a recording at 3, the segments begin at 0, 2 and 3.
    const auto endRun = [&] {
        if (!run.IsEmpty())
            segments.push_back({runStart, std::make_unique<RecordingSequence>(run, fileNameDecoder)});
        run.Clear();
    };
    for (size_t index = 0; index < fileNames.GetCount(); ++index) {
        InputKind kind = InputKind::RECORDING;
        std::unique_ptr<AudioFile> audio;
        if (!examine(index, kind, audio, failure))
            return false;
        if (kind == InputKind::RECORDING) {
            if (run.IsEmpty())
                runStart = index;
            run.Add(fileNames[index]);
            continue;
        }
        endRun();
        // Needs endRun before it: the last segment is audio only if no recording came between, and
        // only then does the earlier source run straight into this one.
        if (!sources.empty() && !segments.back().recordings)
            sources.back().audioFollows = true;
        segments.push_back({index, nullptr});
        sources.push_back({SampleSource(std::move(audio)), false});
    }
    // No audio file comes after the last run to end it.
    endRun();

    // Only the first segment is opened here; later recordings are reached through enterSegment.
    // Recordings in front mean there is no spoken text, so the failing file is number 0.
    if (segments.front().recordings) {
        if (!segments.front().recordings->open()) {
            failure.index = 0;
            failure.why = firstLookedInto
                ? "it is a DVTOOL recording that does not begin with a header record"
                : "it is not a DVTOOL recording that begins with a header record "
                  "(audio cannot come through a pipe)";
            return false;
        }
        header = segments.front().recordings->takeHeader();
    } else {
        header = ownHeader(callsign);
    }
    // Left until the header is settled, so that an open that fails before this starts no encoding.
    if (!sources.empty()) {
        encoding = std::make_unique<AudioEncoding>(std::move(sources),
                                                   segments.front().spoken ? SPOKEN_AHEAD : AUDIO_AHEAD);
        encoding->start();
    }
    return true;
}

// Opens the file at index to see what it holds, where it is a file that can be
// read again (a pipe or a device is taken for a recording, and read as one when its
// turn comes); keeps an audio file open, for the encoder.
bool InputSequence::examine(size_t index, InputKind& kind, std::unique_ptr<AudioFile>& audio,
                            InputFailure& failure)
{
    const wxString& name = fileNames[index];
    if (fileNameDecoder != nullptr)
        fileNameDecoder->useForFileName(name);
    // Set before any check, so that every false return below names its file. It is therefore also
    // written when the file is good.
    failure.index = index;
    // Must come before the next test, which would take a folder, being no regular file, for a pipe
    // or device.
    if (!name.empty() && wxDirExists(name)) {
        failure.why = "it is a folder";
        return false;
    }
    // Bytes read from a pipe here would be lost to the later reading, so it is not opened and
    // firstLookedInto stays false.
    if (!name.empty() && wxFileName::Exists(name, wxFILE_EXISTS_ANY) &&
        !wxFileName::Exists(name, wxFILE_EXISTS_REGULAR)) {
        kind = InputKind::RECORDING;
        return true;
    }
    if (index == 0)
        firstLookedInto = true;
    std::unique_ptr<wxFFile> file(new wxFFile);
    {
        wxLogNull quiet;
        // Cleared so that an older error is not given as the reason; if Open fails without setting
        // errno, ENOENT stands in.
        errno = 0;
        if (name.empty() || !file->Open(name, "rb")) {
            failure.unopened = true;
            failure.why = std::strerror(name.empty() || errno == 0 ? ENOENT : errno);
            return false;
        }
    }
    uint8_t start[RECORDING_HEAD_LENGTH];
    size_t length = 0;
    {
        wxLogNull quiet;
        length = file->Read(start, sizeof start);
    }
    switch (inputKindOf(start, length)) {
    case InputKind::EMPTY:
        failure.why = "it is empty";
        return false;
    case InputKind::RECORDING:
        // The magic is there, but the file ends before the full head.
        if (length < RECORDING_HEAD_LENGTH) {
            failure.why = "it is a DVTOOL recording cut short in its head";
            return false;
        }
        kind = InputKind::RECORDING;
        return true; // read again from its start when its turn comes
    case InputKind::OTHER:
        break;
    }
    kind = InputKind::OTHER;
    audio.reset(new AudioFile);
    return audio->open(bytesOf(std::move(file)), failure.why);
}

std::unique_ptr<StreamHeader> InputSequence::takeHeader()
{
    return std::move(header);
}

std::unique_ptr<VoiceFrame> InputSequence::next()
{
    while (!ended && current < segments.size()) {
        Segment& segment = segments[current];
        if (segment.recordings) {
            if (std::unique_ptr<VoiceFrame> frame = segment.recordings->next()) {
                // The mask leaves the bare frame number. An audio frame after number 4 gets 5;
                // after SUPERFRAME_LENGTH - 1 it gets 0.
                const unsigned number = frame->sequence & FRAME_NUMBER_MASK;
                nextNumber = number + 1 >= SUPERFRAME_LENGTH ? 0 : number + 1;
                return frame;
            }
            size_t position = 0;
            if (segment.recordings->endedAtUnopenedFile(position) ||
                segment.recordings->endedAtStalledFile(position)) {
                // position counts within the segment: position 1 in a run that begins at file 3 is
                // file 4 of the list.
                earlyEnd.index = segment.firstIndex + position;
                earlyEnd.unopened = !segment.recordings->endedAtStalledFile(position);
                earlyEnd.stalled = !earlyEnd.unopened;
                earlyEnd.why = segment.recordings->openFailure();
                endedAtFailure = true;
                ended = true;
                break;
            }
            segment.recordings->close();
        } else {
            uint8_t voice[AMBE_FRAME_BYTES];
            // False without a failure ends only the current source; the next audio segment goes on
            // with the same encoder.
            if (encoding->next(voice))
                return audioFrame(voice);
            if (encoding->failed(earlyEnd.why)) {
                earlyEnd.index = segment.firstIndex;
                // firstIndex is 0 for the text as well as for a first file, so this flag tells
                // them apart.
                earlyEnd.spoken = segment.spoken;
                endedAtFailure = true;
                ended = true;
                break;
            }
        }
        // A stop signal that ended a read of a pipe ends the stream there: what
        // follows is not begun.
        if (caughtStopSignal() != 0)
            break;
        ++current;
        enterSegment();
    }
    // Also reached after a stop signal, so later calls give null without touching a segment again.
    ended = true;
    return nullptr;
}

void InputSequence::enterSegment()
{
    // current may already be past the last segment. An audio segment needs no preparation, as its
    // source was given to the encoder in open.
    if (current < segments.size() && segments[current].recordings)
        segments[current].recordings->follow();
}

std::unique_ptr<VoiceFrame> InputSequence::audioFrame(const uint8_t* voice)
{
    static const std::array<uint8_t, SLOW_DATA_LENGTH> FILLER = fillerSlowData();
    std::unique_ptr<VoiceFrame> frame(new VoiceFrame);
    frame->sequence = uint8_t(nextNumber);
    std::copy(voice, voice + AMBE_FRAME_BYTES, frame->payload.begin());
    // Number 0 opens a superframe and carries the sync. A stream that begins with audio starts
    // there, since nextNumber is 0 at first.
    const std::array<uint8_t, SLOW_DATA_LENGTH>& slowData = nextNumber == 0 ? SLOW_DATA_SYNC : FILLER;
    std::copy(slowData.begin(), slowData.end(), frame->payload.begin() + VOICE_LENGTH);
    nextNumber = nextNumber + 1 >= SUPERFRAME_LENGTH ? 0 : nextNumber + 1;
    return frame;
}

void InputSequence::close()
{
    for (Segment& segment : segments)
        if (segment.recordings)
            segment.recordings->close();
    // next reads audio segments through encoding, so it must not be called for one after this.
    encoding.reset();
}

bool InputSequence::endedEarly(InputFailure& failure) const
{
    // failure stays untouched when the stream ran to its end or was stopped by a signal.
    if (!endedAtFailure)
        return false;
    failure = earlyEnd;
    return true;
}

} // namespace dstar
