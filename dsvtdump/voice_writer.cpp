/*
 * Queues a stream's decoded samples and appends them in pieces to its WAV file, on disk or in
 * memory. VoiceCapture::add only fills the queue; write empties it through NumberedFiles::change,
 * and finish is the last write. A capture is named before its first write, since write passes on
 * capture.file as it stands.
 */
#include "dsvtdump/voice_writer.h"

#include <cstdio>

#include "audio/wav_writer.h"
#include "dsvtdump/writable_file.h"
#include "link/file_platform.h"

namespace dstar {

static_assert(VOICE_SAMPLE_RATE == WAV_SAMPLE_RATE, "the decoder's rate is the file's");

void VoiceCapture::add(const DecodedVoiceFrame& frame, size_t missing)
{
    // Lost slots came before this frame, so their silence goes first: missing 2 queues 320 zeros,
    // then the 160 samples.
    waiting.insert(waiting.end(), missing * VOICE_FRAME_SAMPLES, 0);
    waiting.insert(waiting.end(), frame.samples.begin(), frame.samples.end());
}

VoiceWriter::VoiceWriter(const std::string& fileName, bool inMemory, uint64_t plainSamples)
    : numbered(fileName, inMemory), plainSamples(plainSamples)
{
}

bool VoiceWriter::usable(unsigned long names, std::string& error) const
{
    if (numbered.inMemory())
        return true;
    for (unsigned long n = 1; n <= names; ++n) {
        const std::string name = numberedFileName(numbered.baseName(), n);
        bool regular = false;
        // A folder is let through here, so that checkWritableFile refuses it in the system's own
        // words.
        if (fileExists(name, regular) && !regular && !isFolder(name)) {
            error = writeFailure(name,
                                 "it is not a regular file, whose header can count its samples as they come");
            return false;
        }
        if (!checkWritableFile(name, error))
            return false;
    }
    return true;
}

void VoiceWriter::name(VoiceCapture& capture)
{
    numbered.name(capture.file);
}

bool VoiceWriter::write(VoiceCapture& capture, std::string& error)
{
    // Later pieces need r+b: it keeps the earlier samples, lets the header be rewritten, and fails
    // if the file has gone.
    const bool make = !capture.file.made;
    const int16_t* samples = capture.waiting.data();
    const size_t count = capture.waiting.size();
    FileChange change;
    change.mode = make ? "w+b" : "r+b";
    change.onDisk = [&](std::FILE* file, std::string& reason) {
        return appendWav(file, make, samples, count, reason, plainSamples);
    };
    change.inMemory = [&](std::vector<uint8_t>& bytes, std::string& reason) {
        return appendWav(bytes, make, samples, count, reason, plainSamples);
    };
    if (!numbered.change(capture.file, change, error))
        return false;
    // After a failed change the samples stay queued, and samples() still counts them.
    capture.written += count;
    capture.waiting.clear();
    return true;
}

bool VoiceWriter::finish(VoiceCapture& capture, std::string& error)
{
    // A stream without frames has no file yet, so it goes on to write with a count of 0.
    if (capture.file.made && capture.waiting.empty())
        return true;
    return write(capture, error);
}

bool VoiceWriter::discard(VoiceCapture& capture, std::string& error)
{
    capture.waiting.clear();
    return numbered.discard(capture.file, error);
}

bool VoiceWriter::discard(const std::string& fileName, std::string& error)
{
    return numbered.discard(fileName, error);
}

} // namespace dstar
