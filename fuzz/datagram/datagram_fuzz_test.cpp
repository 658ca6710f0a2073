#include "fuzz/datagram/datagram_fuzz.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "fuzz/datagram/datagram_seeds.h"
#include "testing/build_paths.h"
#include "testing/bytes.h"
#include "testing/fuzz_corpus.h"

namespace dstar {

namespace {

TEST(DatagramFuzz, CorpusInTheRepositoryIsWhatTheSeedsWrite)
{
    std::map<std::string, Bytes> seeds;
    for (const DatagramSeed& seed : datagramSeeds())
        seeds[seed.name] = seed.input;
    expectCorpusIsTheSeeds(FUZZ_CORPUS, seeds, "write_datagram_corpus");
}

// Every seed, and every input that once made the fuzzer find a fault, once more.
TEST(DatagramFuzz, ReplaysTheCorpusAndEveryFinding)
{
    EXPECT_GE(replayCorpusAndFindings(FUZZ_CORPUS, FUZZ_FINDINGS, fuzzDatagrams), datagramSeeds().size());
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

} // namespace dstar
