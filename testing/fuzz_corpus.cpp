#include "testing/fuzz_corpus.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <set>

#include "testing/scratch_folder.h"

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
    return textBytes(readFile(path));
}

} // namespace

void expectCorpusIsTheSeeds(const std::string& folder, const std::map<std::string, Bytes>& seeds,
                            const std::string& writer)
{
    std::set<std::string> expected;
    for (const auto& seed : seeds) {
        expected.insert(seed.first);
        EXPECT_TRUE(contentOf(folder + "/" + seed.first) == seed.second)
            << seed.first << " differs: run " << writer << " " << folder;
    }
    EXPECT_EQ(namesIn(folder), expected);
}

size_t replayCorpusAndFindings(const std::string& corpus, const std::string& findings,
                               void (*driver)(const uint8_t* data, size_t size))
{
    size_t replayed = 0;
    for (const std::string& folder : {corpus, findings}) {
        for (const std::string& name : namesIn(folder)) {
            if (name == "README")
                continue;
            const Bytes input = contentOf(folder + "/" + name);
            SCOPED_TRACE(folder + "/" + name);
            driver(input.data(), input.size());
            ++replayed;
        }
    }
    return replayed;
}
