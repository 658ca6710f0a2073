#ifndef AUDIO_CONTAINER_CHECK_H
#define AUDIO_CONTAINER_CHECK_H

#include <cstddef>
#include <cstdint>
#include <functional>

namespace dstar {

// An audio file's container read by its own structure, apart from libsndfile: which
// container it is, and whether its bytes end where the container says they end. A
// compressed file carries no length that libsndfile trusts (an MP3's is an estimate
// where no length header says it), so that a cut is told by the container's frames
// or pages instead.

// Up to count bytes of the file from offset into buffer; how many (fewer at its end).
using ReadAt = std::function<size_t(int64_t offset, uint8_t* buffer, size_t count)>;

enum class Container { UNKNOWN, WAV, AIFF, FLAC, OGG, MP3, MP4, AAC };

// The container that a file's first bytes (at least 12 where it has them) begin.
Container containerOf(const uint8_t* start, size_t length);
// "WAV", "MP3", "MP4 (M4A)", ...; null for UNKNOWN.
const char* containerName(Container container);

enum class Ending {
    WHOLE,   // the file ends where its container ends
    CUT,     // it ends within a frame or page, or before the frames a header counts
    DAMAGED, // its frames break off before its end, into bytes that are no frame or tag
    UNTOLD,  // the container cannot say (an MP3 of free bit rate)
};

// An Ogg file is whole when its last page is whole and ends its stream (the flag of
// a stream's last page), at the file's end.
Ending oggEnding(const ReadAt& read, int64_t length);
// An MP3 (MPEG audio, layer I to III, after an ID3v2 tag if any) is whole when its
// frames follow each other to its end, or to a tag (ID3v1, APE, Lyrics3) or zero
// bytes there, and are at least as many as its Xing, Info or VBRI header counts. An
// MP3 without such a header and cut between two frames cannot be told from a whole
// one.
Ending mpegEnding(const ReadAt& read, int64_t length);

// Where the data chunk of a WAV file lies, from its chunks (RIFF, then chunks of a
// name and a length each).
struct WavDataChunk {
    bool found = false;
    bool headCut = false;     // the file ends before the data chunk's own 8 bytes
    int64_t lengthOffset = 0; // of its 4-byte length, little-endian
    uint32_t declared = 0;    // its length as written
    int64_t held = 0;         // the bytes that follow its head in the file
};
WavDataChunk wavDataChunkOf(const ReadAt& read, int64_t length);

} // namespace dstar

#endif
