/*
 * Carries decoded voice from a stream's buffer to its WAV file, piece by piece. Samples gather in
 * a VoiceCapture until write() appends them to the file, on disk or in the memory map, and empties
 * the buffer once that succeeded. The made flag steers the rest: it chooses between making and
 * extending a file, and tells finish() and discard() whether there is one.
 */
#include "dsvtdump/voice_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio/wav_writer.h"
#include "dsvtdump/capture_writer.h"
#include "dsvtdump/writable_file.h"
#include "link/file_platform.h"

namespace dstar {

static_assert(VOICE_SAMPLE_RATE == WAV_SAMPLE_RATE, "the decoder's rate is the file's");

void VoiceCapture::add(const DecodedVoiceFrame& frame, size_t missing)
{
    // Silence goes first, as the lost frames came before this one: missing = 2 puts 320 zeros
    // ahead of its 160 samples.
    waiting.insert(waiting.end(), missing * VOICE_FRAME_SAMPLES, 0);
    waiting.insert(waiting.end(), frame.samples.begin(), frame.samples.end());
}

VoiceWriter::VoiceWriter(const std::string& fileName, bool inMemory)
    : baseName(fileName), toMemory(inMemory), named(0)
{
}

bool VoiceWriter::usable(std::string& error) const
{
    return toMemory || checkWritableFile(baseName, error);
}

void VoiceWriter::name(VoiceCapture& capture)
{
    if (capture.file.empty())
        capture.file = captureFileName(baseName, ++named);
}

bool VoiceWriter::write(VoiceCapture& capture, std::string& error)
{
    name(capture);
    const bool make = !capture.made;
    std::string reason;
    bool written = true;
    if (toMemory) {
        written =
            appendWav(memory[capture.file], make, capture.waiting.data(), capture.waiting.size(), reason);
    } else {
        // Opened for each piece, so that an open stream holds no descriptor.
        std::FILE* file = openUtf8File(capture.file, make ? "w+b" : "r+b");
        // Mode r+b makes no file, so one removed since the last piece fails here.
        if (file == nullptr) {
            error = writeFailure(capture.file, std::strerror(errno));
            return false;
        }
        written = appendWav(file, make, capture.waiting.data(), capture.waiting.size(), reason);
        // Kept now, as fclose may change errno.
        const int cause = errno;
        // fclose writes out what stdio still buffers, so a full disk may show only here.
        if (std::fclose(file) != 0 && written) {
            written = false;
            reason = std::strerror(errno);
        } else if (!written && reason.empty()) {
            reason = std::strerror(cause);
        }
    }
    if (!written) {
        error = writeFailure(capture.file, reason);
        return false;
    }
    capture.made = true;
    capture.written += capture.waiting.size();
    capture.waiting.clear();
    return true;
}

bool VoiceWriter::finish(VoiceCapture& capture, std::string& error)
{
    // A capture without frames goes on to write(), which makes its empty file.
    if (capture.made && capture.waiting.empty())
        return true;
    return write(capture, error);
}

bool VoiceWriter::discard(VoiceCapture& capture, std::string& error)
{
    capture.waiting.clear();
    const bool made = capture.made;
    capture.made = false;
    return !made || discard(capture.file, error);
}

bool VoiceWriter::discard(const std::string& fileName, std::string& error)
{
    if (toMemory) {
        memory.erase(fileName);
        return true;
    }
    if (removeUtf8File(fileName) || errno == ENOENT)
        return true;
    error = "unable to remove the file \"" + fileName + "\": " + std::strerror(errno);
    return false;
}

} // namespace dstar
