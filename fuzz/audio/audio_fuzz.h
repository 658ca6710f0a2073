#ifndef FUZZ_AUDIO_AUDIO_FUZZ_H
#define FUZZ_AUDIO_AUDIO_FUZZ_H

// Drives the audio input of daplow over arbitrary bytes, as a fuzzer hands them
// out: the bytes as an audio file of any format that libsndfile reads (WAV, AIFF,
// FLAC, Ogg Vorbis and Opus, MP3 and the rest), opened by AudioFile from memory,
// then taken a frame at a time at 8 kHz by a FrameReader and encoded, as
// AudioEncoding's thread does (here on the caller's thread). The input's first
// READ_FAILURE_BYTES are the bytes of the file that cannot be read, as a disk's
// bad sectors: where they start (big-endian, NO_READ_FAILURE for none), then how
// many blocks of BAD_BLOCK_BYTES (0: all to the end); the file is the rest. So that a run
// stays short whatever the file claims, at most MAX_READ_FRAMES frames are read,
// and the first MAX_ENCODED_FRAMES of them encoded.
// Aborts with a line on standard error when a file refused gives no reason, a
// sample read is not a finite number (resampled, one may be where the file's
// are beyond full scale: the encoder keeps them within), more samples are read
// than the file says it holds, the reads end short of what it says without a failure
// being reported (what it says: libsndfile's length, but for a WAV whose audio
// chunk's length a streaming writer left at 0, the bytes that follow its head, and
// for an MP3, whose length libsndfile estimates and a decoder may drop a frame of,
// nothing), a failure to read is not reported at the frames' end, the
// frames of a file read to its end are not its samples at 8 kHz in whole frames,
// or a frame encoded is not one a decoder takes as sent (a bit corrected, or the
// frame repeated or muted). Logs nothing.

#include <cstddef>
#include <cstdint>

namespace dstar {

constexpr size_t READ_FAILURE_BYTES = 3;
constexpr unsigned NO_READ_FAILURE = 0xFFFF;
constexpr int64_t BAD_BLOCK_BYTES = 64;
constexpr size_t MAX_READ_FRAMES = 100;  // two seconds
constexpr size_t MAX_ENCODED_FRAMES = 3; // the first 60 ms

void fuzzAudio(const uint8_t* data, size_t size);

} // namespace dstar

#endif
