#include "daplow/fuzz/recording_fuzz.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "daplow/fuzz/fuzz_seeds.h"
#include "testing/bytes.h"

namespace {

// The file names of a folder, without "." and "..".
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
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(RecordingFuzz, CorpusInTheRepositoryIsWhatTheSeedsWrite)
{
    std::set<std::string> expected;
    for (const FuzzSeed& seed : fuzzSeeds()) {
        expected.insert(seed.name);
        EXPECT_TRUE(contentOf(std::string(FUZZ_CORPUS) + "/" + seed.name) == seed.input)
            << seed.name << " differs: run write_fuzz_corpus " << FUZZ_CORPUS;
    }
    EXPECT_EQ(namesIn(FUZZ_CORPUS), expected);
}

// Every seed, and every input that once made the fuzzer find a fault, once more.
// A fault shows as an abort, or as a sanitizer's report in the sanitizer build.
TEST(RecordingFuzz, ReplaysTheCorpusAndEveryFinding)
{
    size_t replayed = 0;
    for (const std::string folder : {FUZZ_CORPUS, FUZZ_FINDINGS}) {
        for (const std::string& name : namesIn(folder)) {
            if (name == "README")
                continue; // what the folder is for
            const Bytes input = contentOf(folder + "/" + name);
            SCOPED_TRACE(folder + "/" + name);
            fuzzRecordings(input.data(), input.size());
            ++replayed;
        }
    }
    EXPECT_GE(replayed, fuzzSeeds().size());
}

} // namespace
