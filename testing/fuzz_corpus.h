#ifndef TESTING_FUZZ_CORPUS_H
#define TESTING_FUZZ_CORPUS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "testing/bytes.h"

namespace dstar {

// What the tests of each fuzzer check of its folders: the corpus in the repository
// holds what the seeds write and what long runs of the fuzzer learnt, and every
// seed, every input learnt and every finding kept runs through the fuzzer's
// driver once more.

// Checks that folder holds one file per seed (name to input), each with its input,
// and beside them only inputs that a fuzzer learnt, as libFuzzer names them when it
// merges them in (the SHA-1 of each, 40 hex digits); writer names the program that
// writes the seeds again.
void expectCorpusIsTheSeeds(const std::string& folder, const std::map<std::string, Bytes>& seeds,
                            const std::string& writer);

// Runs driver on every file of the corpus and findings folders (a README aside,
// which says what a folder is for), each under a trace of its path, and gives how
// many ran. A fault shows as an abort, or as a sanitizer's report.
size_t replayCorpusAndFindings(const std::string& corpus, const std::string& findings,
                               void (*driver)(const uint8_t* data, size_t size));

} // namespace dstar

#endif
