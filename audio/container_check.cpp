/*
 * Tells from raw bytes which container a file is and whether it reaches its proper end, without
 * decoding any audio. The kind is judged from the first bytes alone; the ending checks then read
 * through a caller's function that takes an offset. Ogg is judged from its last page, MP3 by
 * walking from frame to frame, and WAV by walking its chunks up to the audio. Sizes found in the
 * file decide where to look next, so each step is checked against the file's length or against
 * what could be read.
 */
#include "audio/container_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dstar {

namespace {

constexpr size_t BLOCK = 65536;
constexpr size_t OGG_HEAD = 27;
constexpr uint8_t OGG_LAST_PAGE = 0x04;
// A page has at most 255 segments of at most 255 bytes, so this comes to 27 + 255 + 65025 = 65307
// bytes.
constexpr size_t OGG_LONGEST_PAGE = OGG_HEAD + 255 + 255 * 255;
constexpr size_t MPEG_HEAD = 4;
constexpr size_t ID3_HEAD = 10;

// The file's bytes a block at a time, for reads that walk forwards.
class BlockReader {
public:
    // Only a reference to the read function is kept, so that function must outlive the reader. A
    // single get must not ask for more than BLOCK bytes.
    BlockReader(const ReadAt& read) : readAt(read), block(BLOCK) { }

    // count bytes at offset into out; false where the file ends before them.
    bool get(int64_t offset, uint8_t* out, size_t count)
    {
        // A range that is not wholly in the block is read afresh from its own offset: with bytes 0
        // to 65535 held, 10 bytes at 65530 load a new block that starts at 65530. Walking forwards
        // thus costs few reads, while jumping back costs one each time.
        if (offset < start || offset + int64_t(count) > start + int64_t(held)) {
            start = offset;
            held = readAt(offset, block.data(), block.size());
        }
        // Still short after the refill means that the file ended or the read failed; the two are
        // not told apart.
        if (offset + int64_t(count) > start + int64_t(held))
            return false;
        std::memcpy(out, block.data() + (offset - start), count);
        return true;
    }

private:
    const ReadAt& readAt;
    std::vector<uint8_t> block;
    int64_t start = 0;
    size_t held = 0;
};

uint32_t bigEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

uint32_t littleEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
}

// The length is compared first, so a short start is never read past its end.
bool begins(const uint8_t* bytes, size_t length, const char* text)
{
    const size_t count = std::strlen(text);
    return length >= count && std::memcmp(bytes, text, count) == 0;
}

// The frame that an MPEG audio header begins: its length in bytes (0 for free bit
// rate), and where its Xing or Info header would stand.
struct MpegFrame {
    size_t length = 0;
    size_t xingOffset = 0;
};

bool isAdts(const uint8_t* head)
{
    // The mask takes the sync bits and the two layer bits, which are 0 in ADTS. A second byte of
    // 0xF1 or 0xF9 passes and an MP3's 0xFB does not; mpegFrameOf in turn refuses layer bits of 0,
    // so no header satisfies both.
    return head[0] == 0xFF && (head[1] & 0xF6) == 0xF0;
}

// Works out a frame's length from its four header bytes. FF FB 90 00 is MPEG-1 layer III at 128
// kbit/s and 44100 Hz without padding: 144 * 128000 / 44100 gives 417 bytes, rounded down, and as
// it is not mono its Xing header would stand at 4 + 32 = 36.
bool mpegFrameOf(const uint8_t* head, MpegFrame& frame)
{
    static const int BIT_RATES[2][3][15] = {
        // MPEG-1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG-2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static const int SAMPLE_RATES[3] = {44100, 48000, 32000}; // MPEG-1's; halved, quartered
    if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0)
        return false;
    const int version = (head[1] >> 3) & 3;     // 0: 2.5, 1: none, 2: 2, 3: 1
    const int layer = 4 - ((head[1] >> 1) & 3); // 4: none
    const int bitRateIndex = head[2] >> 4;
    const int rateIndex = (head[2] >> 2) & 3;
    // Reserved values are refused before they serve as indexes: bit rate 15, sample rate 3 and
    // layer 4 would each lie outside the tables.
    if (version == 1 || layer == 4 || bitRateIndex == 15 || rateIndex == 3)
        return false;
    const bool first = version == 3;
    const int rate = SAMPLE_RATES[rateIndex] / (first ? 1 : version == 2 ? 2 : 4);
    const long bitRate = BIT_RATES[first ? 0 : 1][layer - 1][bitRateIndex] * 1000L;
    const int padding = (head[2] >> 1) & 1;
    const bool mono = (head[3] >> 6) == 3;
    frame.xingOffset = MPEG_HEAD + (first ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (bitRate == 0)
        frame.length = 0;
    else if (layer == 1)
        frame.length = size_t((12 * bitRate / rate + padding) * 4);
    else
        frame.length = size_t((layer == 3 && !first ? 72 : 144) * bitRate / rate + padding);
    return true;
}

// The frames that a Xing, Info or VBRI header in the frame at offset counts; -1
// where it holds none.
long long countedFrames(BlockReader& bytes, int64_t offset, const MpegFrame& frame)
{
    // Four bytes of name, four of flags, four of count; the lowest flag says whether the count is
    // there at all.
    uint8_t tag[12];
    if (bytes.get(offset + int64_t(frame.xingOffset), tag, sizeof tag) &&
        (begins(tag, sizeof tag, "Xing") || begins(tag, sizeof tag, "Info")) && (bigEndian(tag + 4) & 1) != 0)
        return bigEndian(tag + 8);
    // Unlike Xing, this header stands at a fixed 32 bytes after the frame's head, whatever the
    // version and channels.
    uint8_t vbri[18];
    if (bytes.get(offset + int64_t(MPEG_HEAD + 32), vbri, sizeof vbri) && begins(vbri, sizeof vbri, "VBRI"))
        return bigEndian(vbri + 14);
    return -1;
}

// Whether what follows the last frame is a tag, or nothing but zero bytes.
bool endsInTagOrZeros(BlockReader& bytes, int64_t offset, int64_t length)
{
    // Eleven bytes hold the longest name looked for, "LYRICSBEGIN". Near the end of the file fewer
    // are read, and begins then refuses names that do not fit.
    uint8_t start[11] = {};
    const size_t count = size_t(std::min<int64_t>(int64_t(sizeof start), length - offset));
    bytes.get(offset, start, count);
    if (begins(start, count, "TAG") || begins(start, count, "APETAGEX") ||
        begins(start, count, "LYRICSBEGIN") || begins(start, count, "ID3"))
        return true;
    uint8_t byte = 0;
    for (int64_t at = offset; at < length; ++at)
        if (!bytes.get(at, &byte, 1) || byte != 0)
            return false;
    return true;
}

} // namespace

// Only as many bytes as length allows are looked at, so a truncated start falls through to
// UNKNOWN. A leading ID3 tag is taken for MP3 without a look at what follows it.
Container containerOf(const uint8_t* start, size_t length)
{
    if (length >= 12 && begins(start, length, "RIFF") && std::memcmp(start + 8, "WAVE", 4) == 0)
        return Container::WAV;
    if (length >= 12 && begins(start, length, "FORM") &&
        (std::memcmp(start + 8, "AIFF", 4) == 0 || std::memcmp(start + 8, "AIFC", 4) == 0))
        return Container::AIFF;
    if (begins(start, length, "fLaC"))
        return Container::FLAC;
    if (begins(start, length, "OggS"))
        return Container::OGG;
    if (length >= 8 && std::memcmp(start + 4, "ftyp", 4) == 0)
        return Container::MP4;
    MpegFrame frame;
    if (length >= MPEG_HEAD && isAdts(start))
        return Container::AAC;
    if (begins(start, length, "ID3") || (length >= MPEG_HEAD && mpegFrameOf(start, frame)))
        return Container::MP3;
    return Container::UNKNOWN;
}

const char* containerName(Container container)
{
    switch (container) {
    case Container::WAV:
        return "WAV";
    case Container::AIFF:
        return "AIFF";
    case Container::FLAC:
        return "FLAC";
    case Container::OGG:
        return "Ogg";
    case Container::MP3:
        return "MP3";
    case Container::MP4:
        return "MP4 (M4A)";
    case Container::AAC:
        return "AAC";
    case Container::UNKNOWN:
        break;
    }
    // An unknown container has no name, and callers must be ready for null.
    return nullptr;
}

Ending oggEnding(const ReadAt& read, int64_t length)
{
    // The last page begins at the last "OggS" of the file's last 64 KiB whose page
    // reaches exactly to its end.
    if (length < 0)
        return Ending::UNTOLD;
    // The longest possible page fits in this tail, so a complete last page is always wholly inside
    // it.
    const int64_t from = std::max<int64_t>(0, length - int64_t(OGG_LONGEST_PAGE));
    std::vector<uint8_t> tail(size_t(length - from));
    if (read(from, tail.data(), tail.size()) != tail.size())
        return Ending::CUT;
    // The search goes backwards from the last place where a 27-byte head still fits, which keeps
    // tail[at + 26] in range. A tail shorter than a head is not searched at all and counts as cut.
    for (size_t at = tail.size() >= OGG_HEAD ? tail.size() - OGG_HEAD + 1 : 0; at-- > 0;) {
        if (std::memcmp(tail.data() + at, "OggS", 4) != 0)
            continue;
        const size_t segments = tail[at + 26];
        if (at + OGG_HEAD + segments > tail.size())
            continue;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += tail[at + OGG_HEAD + i];
        // The page's size must lead exactly to the end of the file. This passes over an "OggS"
        // that merely occurs in the audio, and a file cut inside a page finds no match at all.
        if (at + OGG_HEAD + segments + body != tail.size())
            continue;
        // A cut between two pages leaves a complete last page, but one without the flag that ends
        // the stream.
        return (tail[at + 5] & OGG_LAST_PAGE) != 0 ? Ending::WHOLE : Ending::CUT;
    }
    return Ending::CUT;
}

// Skips a leading ID3 tag, then steps from frame to frame by their computed lengths until the end
// or the first bytes that are no frame. What is left over must be a tag or zeros, and the frames
// found must reach the count in the first frame, if it has one.
Ending mpegEnding(const ReadAt& read, int64_t length)
{
    BlockReader bytes(read);
    int64_t offset = 0;
    uint8_t head[ID3_HEAD];
    if (bytes.get(0, head, ID3_HEAD) && begins(head, ID3_HEAD, "ID3")) {
        // The tag's size has 7 bits in each byte: 00 00 02 01 is 2 * 128 + 1 = 257. With the 10
        // bytes of its head the audio starts at 267, or at 277 where the flag announces a footer.
        const int64_t size = int64_t(head[6] & 0x7F) << 21 | int64_t(head[7] & 0x7F) << 14 |
            int64_t(head[8] & 0x7F) << 7 | int64_t(head[9] & 0x7F);
        offset = int64_t(ID3_HEAD) + size + ((head[5] & 0x10) != 0 ? int64_t(ID3_HEAD) : 0);
        uint8_t byte = 0;
        while (offset < length && bytes.get(offset, &byte, 1) && byte == 0)
            ++offset; // padding after the tag
    }
    long long counted = -1;
    long long frames = 0;
    while (offset < length) {
        MpegFrame frame;
        if (length - offset < int64_t(MPEG_HEAD)) {
            // A frame's head cut short, or the end of a tag's bytes.
            if (bytes.get(offset, head, 1) && head[0] == 0xFF)
                return Ending::CUT;
            break;
        }
        if (!bytes.get(offset, head, MPEG_HEAD))
            return Ending::CUT;
        // Without a single frame before it this is no MP3 that can be walked. After some frames it
        // may be a tag at the end, which is checked after the loop.
        if (!mpegFrameOf(head, frame)) {
            if (frames == 0)
                return Ending::DAMAGED;
            break;
        }
        // Without a length the next frame cannot be found, so no verdict is given.
        if (frame.length == 0)
            return Ending::UNTOLD;
        if (offset + int64_t(frame.length) > length)
            return Ending::CUT;
        // The count stands in the first frame only. It catches a cut that falls exactly between
        // frames: a header that counts 100 with 80 frames found, itself included, leaves 79.
        if (frames == 0)
            counted = countedFrames(bytes, offset, frame);
        offset += int64_t(frame.length);
        ++frames;
    }
    if (offset < length && !endsInTagOrZeros(bytes, offset, length))
        return Ending::DAMAGED;
    // The header's own frame is not among those it counts.
    if (counted >= 0 && frames - 1 < counted)
        return Ending::CUT;
    // A file of nothing but a tag and zeros ends up here with no frame.
    return frames > 0 ? Ending::WHOLE : Ending::DAMAGED;
}

// Walks the chunks in file order up to "data" and reports the length it declares beside the bytes
// that really follow, leaving the comparison to the caller. For a file of 16044 bytes with "data"
// at 36, the length field is at 40 and 16000 bytes are held.
WavDataChunk wavDataChunkOf(const ReadAt& read, int64_t length)
{
    WavDataChunk chunk;
    BlockReader bytes(read);
    int64_t offset = 12; // after "RIFF", its length and "WAVE"
    uint8_t head[8];
    while (offset < length) {
        if (!bytes.get(offset, head, sizeof head)) {
            chunk.headCut = true;
            return chunk;
        }
        const uint32_t size = littleEndian(head + 4);
        if (std::memcmp(head, "data", 4) == 0) {
            chunk.found = true;
            chunk.lengthOffset = offset + 4;
            chunk.declared = size;
            chunk.held = length - offset - int64_t(sizeof head);
            return chunk;
        }
        // Chunks are padded to an even size: one of 5 bytes takes 8 + 5 + 1 = 14. The sum is made
        // in 64 bits, so a huge declared size ends the loop and does not wrap round.
        offset += int64_t(sizeof head) + int64_t(size) + int64_t(size & 1);
    }
    return chunk;
}

} // namespace dstar
