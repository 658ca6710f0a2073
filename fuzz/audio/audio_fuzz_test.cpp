#include "fuzz/audio/audio_fuzz.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "fuzz/audio/audio_seeds.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/fuzz_corpus.h"
#include "testing/scratch_folder.h"

namespace dstar {

namespace {

// The seeds of a lossy encoder are only checked to be there: their last bits may
// differ on another arch (a seed written again there would do as well).
TEST(AudioFuzz, CorpusInTheRepositoryIsWhatTheSeedsWrite)
{
    std::map<std::string, Bytes> seeds;
    for (const AudioSeed& seed : audioSeeds())
        seeds[seed.name] =
            seed.exact ? seed.input : textBytes(readFile(std::string(FUZZ_CORPUS) + "/" + seed.name));
    expectCorpusIsTheSeeds(FUZZ_CORPUS, seeds, "write_audio_corpus");
}

// Every seed, and every input that once made the fuzzer find a fault, once more.
TEST(AudioFuzz, ReplaysTheCorpusAndEveryFinding)
{
    EXPECT_GE(replayCorpusAndFindings(FUZZ_CORPUS, FUZZ_FINDINGS, fuzzAudio), audioSeeds().size());
}

// libsndfile writes a seed of every container that daplow is said to read.
TEST(AudioFuzz, TheSeedsHoldEveryFormatDaplowReads)
{
    std::map<std::string, bool> seeds;
    for (const AudioSeed& seed : audioSeeds())
        seeds[seed.name] = true;
    for (const char* name : {"wav-int16-8khz", "aiff-int16-44khz", "flac-int16-16khz", "ogg-vorbis-8khz",
                             "ogg-opus-16khz", "mp3-16khz"})
        EXPECT_TRUE(seeds.count(name)) << name;
    const Bytes cut = {0xFF};
    fuzzAudio(cut.data(), cut.size()); // shorter than its read failure's place
}

} // namespace

} // namespace dstar
