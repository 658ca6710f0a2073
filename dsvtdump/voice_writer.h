#ifndef DSVTDUMP_VOICE_WRITER_H
#define DSVTDUMP_VOICE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/wav_header.h"
#include "dsvtdump/numbered_files.h"
#include "voice/voice_decoder.h"

namespace dstar {

// Unwritten samples beyond this are written out while the stream goes on: half
// a second, so that a stream of any length holds little memory.
constexpr size_t VOICE_CHUNK_SAMPLES = 4000;

// The voice of one stream on its way to a WAV file: every frame's 160 samples in
// the order the frames came, a lost frame's slot as 160 samples of silence. The
// samples not yet written wait here.
class VoiceCapture {
public:
    VoiceCapture() = default;
    VoiceCapture(const VoiceCapture&) = delete;
    VoiceCapture& operator=(const VoiceCapture&) = delete;

    // The slots of missing lost frames as silence, then the frame's samples.
    void add(const DecodedVoiceFrame& frame, size_t missing);

    size_t samples() const { return written + waiting.size(); } // so far, written or not
    bool full() const { return waiting.size() > VOICE_CHUNK_SAMPLES; }
    // The file it goes to, once the writer has named it (empty before).
    const std::string& fileName() const { return file.name; }

private:
    friend class VoiceWriter;

    std::vector<int16_t> waiting; // samples not yet written
    size_t written = 0;
    NumberedFile file; // once made, with its header
};

// Writes the voice of streams as WAV files (8 kHz, 16-bit mono; RF64 past 4 GiB)
// as they go, to
// files named as -w names its captures (numberedFileName), numbered in the order
// they were named; or to memory, for the fuzzers and tests. Every stream named
// gets a file, one without frames an empty one. Failures name the file and the
// system's or the audio library's reason.
class VoiceWriter {
public:
    // inMemory: the files go to files() instead of the disk. plainSamples: the
    // most samples of a file kept a plain WAV (wavHeader), lower only in tests.
    explicit VoiceWriter(const std::string& fileName, bool inMemory = false,
                         uint64_t plainSamples = WAV_PLAIN_SAMPLES);
    VoiceWriter(const VoiceWriter&) = delete;
    VoiceWriter& operator=(const VoiceWriter&) = delete;

    // False with error (as a failed write says it) when one of the first names
    // files (1, or 2 for streams numbered) cannot be written (checkWritableFile)
    // or is there but not a regular file (a device, a pipe), whose header could
    // not be rewritten; no file is left.
    bool usable(unsigned long names, std::string& error) const;

    // Gives capture the next file name, once.
    void name(VoiceCapture& capture);
    // Writes the samples waiting in capture (making its file first). False with
    // error saying why.
    bool write(VoiceCapture& capture, std::string& error);
    // Writes the rest, making the file if nothing was written yet.
    bool finish(VoiceCapture& capture, std::string& error);

    // Removes what was written of capture, whose stream is not to be reported;
    // it must not be written again. False with error saying why.
    bool discard(VoiceCapture& capture, std::string& error);
    // Removes the file of a finished capture. False with error saying why.
    bool discard(const std::string& fileName, std::string& error);

    // In memory: every file written, by name.
    const std::map<std::string, std::vector<uint8_t>>& files() const { return numbered.files(); }

private:
    NumberedFiles numbered;
    uint64_t plainSamples;
};

} // namespace dstar

#endif
