#include "dsvtdump/fuzz/datagram_fuzz.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "dsvtdump/fuzz/datagram_seeds.h"
#include "testing/bytes.h"
#include "testing/scratch_folder.h"

namespace {

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(directory);
    }
    return names;
}

Bytes contentOf(const std::string& path)
{
    return textBytes(readFile(path));
}

TEST(DatagramFuzz, CorpusInTheRepositoryIsWhatTheSeedsWrite)
{
    std::set<std::string> expected;
    for (const DatagramSeed& seed : datagramSeeds()) {
        expected.insert(seed.name);
        EXPECT_TRUE(contentOf(std::string(FUZZ_CORPUS) + "/" + seed.name) == seed.input)
            << seed.name << " differs: run write_datagram_corpus " << FUZZ_CORPUS;
    }
    EXPECT_EQ(namesIn(FUZZ_CORPUS), expected);
}

// Every seed, and every input that once made the fuzzer find a fault, once more.
// A fault shows as an abort, or as a sanitizer's report in the sanitizer build.
TEST(DatagramFuzz, ReplaysTheCorpusAndEveryFinding)
{
    size_t replayed = 0;
    for (const std::string folder : {FUZZ_CORPUS, FUZZ_FINDINGS}) {
        for (const std::string& name : namesIn(folder)) {
            if (name == "README")
                continue; // what the folder is for
            const Bytes input = contentOf(folder + "/" + name);
            SCOPED_TRACE(folder + "/" + name);
            fuzzDatagrams(input.data(), input.size());
            ++replayed;
        }
    }
    EXPECT_GE(replayed, datagramSeeds().size());
}

// The seeds reach what the driver checks: streams of every ending and captures.
TEST(DatagramFuzz, TheSeedsCutIntoTheDatagramsTheyWereMadeOf)
{
    Bytes input;
    appendFuzzDatagram(input, 9, 0x1234, 33, Bytes(3, 0xAB));
    EXPECT_EQ(hexText(input), "09 12 34 00 03 AB AB AB"); // sender 9 is 1, 33 drops are 1
    const Bytes empty;
    fuzzDatagrams(empty.data(), 0);
    const Bytes cut(input.begin(), input.end() - 1); // the input ends inside its datagram
    fuzzDatagrams(cut.data(), cut.size());
}

} // namespace
