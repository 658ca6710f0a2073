/*
 * Tests the container checks on strings of bytes: hand-made heads for containerOf and
 * wavDataChunkOf, and files that libsndfile writes to a scratch folder for oggEnding and
 * mpegEnding. Those files are read back whole, then cut, extended or spliced in memory, so that
 * one written file serves many cases. Each string reaches its check through a ReadAt that refers
 * to it without a copy. The Ogg and MP3 tests are skipped where libsndfile lacks the format.
 */
#include "audio/container_check.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "audio/audio_file.h"
#include "testing/audio_files.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// The reader keeps a reference, so bytes must outlive it: a temporary string lasts only to the end
// of the expression that makes it.
ReadAt readerOf(const std::string& bytes)
{
    return [&bytes](int64_t offset, uint8_t* buffer, size_t count) -> size_t {
        // Besides the file's end, this keeps the subtraction below from wrapping. Of 10 bytes,
        // offset 12 gives 0, and offset 8 with a count of 4 gives the last 2.
        if (offset < 0 || size_t(offset) >= bytes.size())
            return 0;
        const size_t done = std::min(count, bytes.size() - size_t(offset));
        std::copy(bytes.begin() + offset, bytes.begin() + offset + long(done), buffer);
        return done;
    };
}

// Reader and length come from the same string, so that a shortened string looks to the check like
// a file that ends there.
Ending endingOf(Ending (*check)(const ReadAt&, int64_t), const std::string& bytes)
{
    return check(readerOf(bytes), int64_t(bytes.size()));
}

std::string fileOf(ScratchFolder& folder, const AudioKind& kind, double seconds)
{
    const std::string path = folder.path + "/audio";
    EXPECT_TRUE(writeAudioFile(path, kind, toneOf(440, 0.5, seconds, kind.rate))) << kind.name;
    return readFile(path);
}

// Endings are compared by name so that a failed EXPECT_STREQ prints "cut" or "whole" rather than a
// number.
const char* nameOf(Ending ending)
{
    switch (ending) {
    case Ending::WHOLE:
        return "whole";
    case Ending::CUT:
        return "cut";
    case Ending::DAMAGED:
        return "damaged";
    case Ending::UNTOLD:
        break;
    }
    return "untold";
}

TEST(ContainerOf, TellsTheContainerByItsFirstBytes)
{
    struct Row {
        const char* name;
        std::string start;
        Container container;
    };
    // Starts with zero bytes give their length, as a C string would end at the first zero. Some
    // literals are split because a hex escape takes every hex digit after it: the A of "AVI "
    // would otherwise join the \x00 before it.
    const Row rows[] = {
        {"WAV", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), Container::WAV},
        {"RIFF of another kind",
         std::string("RIFF\x24\x00\x00\x00"
                     "AVI ",
                     12),
         Container::UNKNOWN},
        {"AIFF",
         std::string("FORM\x00\x00\x3E\xAE"
                     "AIFF",
                     12),
         Container::AIFF},
        {"AIFC",
         std::string("FORM\x00\x00\x3E\xAE"
                     "AIFC",
                     12),
         Container::AIFF},
        {"FLAC", "fLaC", Container::FLAC},
        {"Ogg", "OggS", Container::OGG},
        {"M4A of a phone",
         std::string("\x00\x00\x00\x20"
                     "ftypM4A ",
                     12),
         Container::MP4},
        {"AAC in ADTS", std::string("\xFF\xF1\x50\x80", 4), Container::AAC},
        {"MP3 with an ID3v2 tag", "ID3\x04", Container::MP3},
        {"MP3 frame, MPEG-1 layer III", std::string("\xFF\xFB\x90\x44", 4), Container::MP3},
        {"MPEG sync of a reserved version", std::string("\xFF\xEB\x90\x44", 4), Container::UNKNOWN},
        {"text", "NOT AUDIO", Container::UNKNOWN},
        {"nothing", "", Container::UNKNOWN},
    };
    for (const Row& row : rows)
        EXPECT_EQ(containerOf(reinterpret_cast<const uint8_t*>(row.start.data()), row.start.size()),
                  row.container)
            << row.name;
}

TEST(OggEnding, TakesAWholeFileAndRefusesEveryCut)
{
    if (!libsndfileReads(OGG_VORBIS))
        GTEST_SKIP() << "this build of libsndfile writes no Ogg";
    ScratchFolder folder;
    const AudioKind kinds[] = {{"Ogg Vorbis", OGG_VORBIS, 44100, 2}, {"Ogg Opus", OGG_OPUS, 48000, 1}};
    for (const AudioKind& kind : kinds) {
        const std::string whole = fileOf(folder, kind, 2.0);
        EXPECT_STREQ(nameOf(endingOf(oggEnding, whole)), "whole") << kind.name;
        // 44 cuts, from within the first page's head to the last byte.
        for (size_t cut = 1; cut <= 44; ++cut) {
            // Multiplied before it is divided, to spread the cuts evenly: 4500 bytes are cut to
            // 100, 200 and so on to 4400. A 45th step would be the whole file.
            const size_t length = whole.size() * cut / 45;
            EXPECT_STREQ(nameOf(endingOf(oggEnding, whole.substr(0, length))), "cut")
                << kind.name << " cut to " << length << " of " << whole.size() << " bytes";
        }
        // The smallest cut there is, a single byte off the last page.
        EXPECT_STREQ(nameOf(endingOf(oggEnding, whole.substr(0, whole.size() - 1))), "cut") << kind.name;
    }
}

// The MP3 that libsndfile writes carries a Xing header; without its first frame
// it is the MP3 that sox and other writers make by default.
TEST(MpegEnding, TakesWholeFilesOfEveryKindAndRefusesEveryCut)
{
    if (!libsndfileReads(MP3))
        GTEST_SKIP() << "this build of libsndfile writes no MP3";
    ScratchFolder folder;
    const std::string counted = fileOf(folder, {"MP3", MP3, 44100, 2}, 2.0);
    // The search starts past the first frame's 4-byte head, so that it finds a later frame's sync
    // and not the first one's.
    const size_t xingFrame = counted.find(std::string("\xFF\xFB", 2), 4);
    ASSERT_NE(counted.find("Xing"), std::string::npos);
    ASSERT_NE(xingFrame, std::string::npos);
    const std::string uncounted = counted.substr(xingFrame);
    // An ID3v2 head is 10 bytes, its last four the length of what follows, 7 bits to a byte: here
    // 0x10, the 16 zeros added. The frames then start at byte 26.
    std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0');
    struct Row {
        const char* name;
        std::string bytes;
        const char* ending;
    };
    std::vector<Row> rows = {
        {"whole, with a Xing header", counted, "whole"},
        {"whole, without one", uncounted, "whole"},
        {"whole, after an ID3v2 tag", id3 + uncounted, "whole"},
        {"whole, before an ID3v1 tag", uncounted + "TAG" + std::string(125, ' '), "whole"},
        {"with a Xing header, cut between two frames", counted.substr(0, counted.size() / 2), "cut"},
        {"damaged: bytes of no frame among its frames",
         uncounted.substr(0, 2000) + std::string(700, 'x') + uncounted.substr(2000), "damaged"},
        {"cut in a frame's head", uncounted + "\xFF\xFB", "cut"},
    };
    // Each length is reckoned from counted but cuts uncounted too, so the part dropped from the
    // front must stay shorter than a 45th of counted; compare throws when its position lies beyond
    // the end.
    for (size_t cut = 1; cut <= 44; ++cut) {
        const size_t length = counted.size() * cut / 45;
        rows.push_back({"with a Xing header, cut", counted.substr(0, length), "cut"});
        // With no header to count frames, a cut just before a frame's sync leaves whole frames
        // only, which mpegEnding takes for a whole file.
        if (uncounted.compare(length, 2, "\xFF\xFB") != 0) { // not between two frames
            rows.push_back({"without one, cut", uncounted.substr(0, length), "cut"});
        }
    }
    // Many rows share a name; the byte count in the message tells which cut failed.
    for (const Row& row : rows)
        EXPECT_STREQ(nameOf(endingOf(mpegEnding, row.bytes)), row.ending)
            << row.name << " (" << row.bytes.size() << " bytes)";
}

TEST(WavDataChunkOf, FindsTheAudioChunkAfterTheOthers)
{
    // 12 bytes of RIFF head, 24 of format chunk and 12 of LIST make 48. The LIST chunk declares 3
    // bytes, and the zero after "abc" pads it to an even length without being counted; the next
    // chunk would be sought one byte early if the pad were overlooked.
    const std::string head = std::string("RIFF\x00\x00\x00\x00WAVE", 12) + "fmt " +
        std::string("\x10\0\0\0", 4) + std::string(16, '\x01') + "LIST" + std::string("\x03\0\0\0", 4) +
        "abc" + std::string(1, '\0');
    struct Row {
        const char* name;
        std::string bytes;
        bool found;
        bool headCut;
        uint32_t declared;
        int64_t held;
    };
    // held counts the bytes really there, whatever the chunk declares: 6 where the length says 0.
    // The cut row has 7 of the data chunk's 8 head bytes, so it sets headCut and not found.
    const Row rows[] = {
        {"a chunk of odd length before it", head + "data" + std::string("\x04\0\0\0", 4) + "abcd", true,
         false, 4, 4},
        {"its length left 0", head + "data" + std::string(4, '\0') + "abcdef", true, false, 0, 6},
        {"cut in its head", head + "data" + std::string(3, '\0'), false, true, 0, 0},
        {"none", head, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        const WavDataChunk chunk = wavDataChunkOf(readerOf(row.bytes), int64_t(row.bytes.size()));
        EXPECT_EQ(chunk.found, row.found) << row.name;
        EXPECT_EQ(chunk.headCut, row.headCut) << row.name;
        EXPECT_EQ(chunk.declared, row.declared) << row.name;
        EXPECT_EQ(chunk.held, row.held) << row.name;
        // The length follows the 4-byte name "data", at 48 + 4 = 52; it stays 0 where no chunk was
        // found.
        EXPECT_EQ(chunk.lengthOffset, row.found ? int64_t(head.size() + 4) : 0) << row.name;
    }
}

} // namespace

} // namespace dstar
