#include "fuzz/audio/audio_fuzz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

#include "audio/audio_file.h"
#include "audio/container_check.h"
#include "audio/frame_reader.h"
#include "audio/sample_source.h"
#include "voice/voice_decoder.h"
#include "voice/voice_encoder.h"

namespace dstar {

namespace {

// Ends the run as a finding of the fuzzer.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "audio fuzz: %s\n", what);
    std::abort();
}

// A file's bytes in memory, read as C's stdio reads a file, but for the bytes
// from badFrom to badTo, which cannot be read, as a disk's bad sectors: a read
// gives what lies before them, and nothing when it starts among them.
struct MemoryFile {
    const uint8_t* data;
    int64_t size;
    int64_t badFrom;
    int64_t badTo;
    int64_t position = 0;
};

AudioBytes bytesOf(const std::shared_ptr<MemoryFile>& file)
{
    AudioBytes bytes;
    bytes.length = [file] { return file->size; };
    bytes.seek = [file](int64_t offset, int whence) -> int64_t {
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->size;
        if (offset > INT64_MAX / 2 || offset < -INT64_MAX / 2 || base + offset < 0)
            return -1;
        file->position = base + offset;
        return file->position;
    };
    bytes.read = [file](void* buffer, size_t count) {
        int64_t end = file->size;
        if (file->position < file->badTo)
            end = std::min(end, file->position < file->badFrom ? file->badFrom : file->position);
        const size_t done = file->position >= end ? 0 : std::min(count, size_t(end - file->position));
        std::copy(file->data + file->position, file->data + file->position + done,
                  static_cast<uint8_t*>(buffer));
        file->position += int64_t(done);
        return done;
    };
    bytes.position = [file] { return file->position; };
    return bytes;
}

// The frames the file says it holds, as libsndfile reads its header on its own:
// -1 where it does not say or does not open.
int64_t framesLibsndfileReads(const std::shared_ptr<MemoryFile>& file)
{
    AudioBytes bytes = bytesOf(file);
    SF_VIRTUAL_IO calls = {
        [](void* user) -> sf_count_t { return static_cast<AudioBytes*>(user)->length(); },
        [](sf_count_t offset, int whence, void* user) -> sf_count_t {
            return static_cast<AudioBytes*>(user)->seek(offset, whence);
        },
        [](void* buffer, sf_count_t count, void* user) -> sf_count_t {
            return sf_count_t(static_cast<AudioBytes*>(user)->read(buffer, size_t(count)));
        },
        [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
        [](void* user) -> sf_count_t { return static_cast<AudioBytes*>(user)->position(); },
    };
    SF_INFO info = {};
    file->position = 0;
    SNDFILE* sound = sf_open_virtual(&calls, SFM_READ, &info, &bytes);
    if (sound == nullptr)
        return -1;
    sf_close(sound);
    return info.frames == SF_COUNT_MAX ? -1 : int64_t(info.frames);
}

// The frames that the file holds by the lengths that daplow trusts: libsndfile's,
// but for an MP3, whose length is libsndfile's estimate unless a Xing header says
// it, and whose container check bounds it only from below by the frames the header
// counts (a decoder may drop a frame it cannot decode), so -1; and for a WAV whose
// audio chunk's length a streaming writer left at 0, the frames of the bytes that
// follow its head, as the container check finds them.
int64_t declaredFrames(const std::shared_ptr<MemoryFile>& file)
{
    const ReadAt readAt = [&file](int64_t offset, uint8_t* buffer, size_t count) -> size_t {
        AudioBytes bytes = bytesOf(file);
        if (bytes.seek(offset, SEEK_SET) != offset)
            return 0;
        return bytes.read(buffer, count);
    };
    uint8_t start[16] = {};
    const Container container = containerOf(start, readAt(0, start, sizeof start));
    if (container == Container::MP3)
        return -1;
    if (container != Container::WAV)
        return framesLibsndfileReads(file);
    const WavDataChunk data = wavDataChunkOf(readAt, file->size);
    if (!data.found || data.declared != 0 || data.held == 0)
        return framesLibsndfileReads(file);
    // The same file with the length that its writer would have written.
    std::vector<uint8_t> placed(file->data, file->data + file->size);
    const uint32_t length = uint32_t(std::min<int64_t>(data.held, 0xFFFFFFF0));
    for (int i = 0; i < 4; ++i)
        placed[size_t(data.lengthOffset) + size_t(i)] = uint8_t(length >> (8 * i));
    const auto withLength = std::make_shared<MemoryFile>(*file);
    withLength->data = placed.data();
    return framesLibsndfileReads(withLength);
}

// What the frame reader read of the file, counted on the way.
struct Reading {
    int64_t samples = 0;
    bool ended = false;  // a read gave fewer than asked
    bool failed = false; // and the file said that it failed
};

bool oneLine(const std::string& reason)
{
    return !reason.empty() && reason.find('\n') == std::string::npos;
}

} // namespace

void fuzzAudio(const uint8_t* data, size_t size)
{
    if (size < READ_FAILURE_BYTES)
        return;
    const unsigned badFrom = unsigned(data[0]) << 8 | data[1];
    const int64_t badLength = data[2] == 0 ? INT64_MAX / 2 : int64_t(data[2]) * BAD_BLOCK_BYTES;
    const int64_t noBadBytes = INT64_MAX / 2;
    const auto file = std::make_shared<MemoryFile>(
        MemoryFile{data + READ_FAILURE_BYTES, int64_t(size - READ_FAILURE_BYTES),
                   badFrom == NO_READ_FAILURE ? noBadBytes : int64_t(badFrom),
                   badFrom == NO_READ_FAILURE ? noBadBytes : int64_t(badFrom) + badLength});
    const int64_t declared = declaredFrames(file);

    std::unique_ptr<AudioFile> audio(new AudioFile);
    std::string reason;
    if (!audio->open(bytesOf(file), reason)) {
        if (!oneLine(reason))
            fail("a file refused gives no reason on one line");
        return;
    }
    const int rate = audio->sampleRate();
    if (rate < 1)
        fail("an opened file has no sample rate");

    // The file as a sample source, each sample checked on the way.
    const std::shared_ptr<AudioFile> opened(std::move(audio));
    const auto reading = std::make_shared<Reading>();
    SampleSource source(
        rate,
        [opened, reading](float* samples, size_t count) {
            const size_t given = opened->read(samples, count);
            if (given > count)
                fail("a read gave more samples than asked");
            for (size_t i = 0; i < given; ++i)
                if (!std::isfinite(samples[i]))
                    fail("a sample read is not a finite number");
            reading->samples += int64_t(given);
            reading->ended = reading->ended || given < count;
            return given;
        },
        [opened, reading](std::string& why) {
            reading->failed = opened->failed(why);
            if (reading->failed && !oneLine(why))
                fail("a failure to read gives no reason on one line");
            return reading->failed;
        });

    // The frames as the encoder's thread takes them (AudioEncoding), on this
    // thread: the first MAX_ENCODED_FRAMES encoded and decoded as a receiver
    // would, the rest to MAX_READ_FRAMES only read.
    FrameReader reader(std::move(source), VOICE_SAMPLE_RATE, VOICE_FRAME_SAMPLES);
    // Made for the first frame: an encoder's tables take longer to make than a
    // file without frames takes to read.
    std::unique_ptr<VoiceEncoder> encoder;
    std::unique_ptr<VoiceDecoder> decoder;
    DecodedVoiceFrame decoded;
    float samples[VOICE_FRAME_SAMPLES];
    uint8_t voice[AMBE_FRAME_BYTES];
    size_t frames = 0;
    bool ended = false;
    while (frames < MAX_READ_FRAMES) {
        if (!reader.nextFrame(samples)) {
            ended = true;
            break;
        }
        if (frames++ >= MAX_ENCODED_FRAMES)
            continue;
        if (!encoder) {
            encoder = std::make_unique<VoiceEncoder>();
            decoder = std::make_unique<VoiceDecoder>();
        }
        encoder->encode(samples, voice);
        decoder->decode(voice, &decoded);
        if (decoded.correctedBits != 0 || decoded.uncorrectable || decoded.kind != VoiceFrameKind::Speech)
            fail("a frame encoded is not one that a decoder takes as sent");
    }
    std::string failure;
    const bool failureSaid = reader.failed(failure);

    if (declared >= 0 && reading->samples > declared)
        fail("more samples were read than the file says it holds");
    if (!ended)
        return;
    if (!reading->ended && !failureSaid)
        fail("the frames ended before the file did");
    if (reading->failed && !failureSaid)
        fail("a failure to read the file was not reported at the frames' end");
    if (failureSaid)
        return;
    if (declared >= 0 && reading->samples != declared)
        fail("the reads ended short of what the file says it holds, and no failure was reported");
    // soxr gives the input's length at the new rate, to a sample.
    const double resampled = double(reading->samples) * VOICE_SAMPLE_RATE / rate;
    const double slack = rate == VOICE_SAMPLE_RATE ? 0.0 : 1.0;
    const double whole = double(frames * VOICE_FRAME_SAMPLES);
    if (whole < resampled - slack || whole >= resampled + slack + double(VOICE_FRAME_SAMPLES))
        fail("the frames of a file read to its end are not its samples at 8 kHz in whole frames");
}

} // namespace dstar
