#ifndef TESTING_BUILD_PATHS_H
#define TESTING_BUILD_PATHS_H

namespace dstar {

// Where this build put the programs and the tests' own files, and where the
// source tree is. A target defines those it uses with build_paths() in its
// CMakeLists (cmake/build_paths.cmake); a name it does not define fails to link.

// The programs of this build.
extern const char* const SKERRIN_PATH;
extern const char* const DAPLOW_PATH;
extern const char* const DSVTDUMP_PATH;
// The benchmarks' sender of the deadline floor.
extern const char* const FLOOR_SENDER_PATH;
// The voice decoder and encoder tools of this build, for the voice benchmark.
extern const char* const VOICE_DECODE_PATH;
extern const char* const VOICE_ENCODE_FILE_PATH;
// The decoder's golden frames and samples (voice/golden/).
extern const char* const VOICE_GOLDEN_FOLDER;
// The library preloaded into dsvtdump to make its reads of a socket fail.
extern const char* const FAILING_READS_LIBRARY;
// memcheck's suppressions of the libraries' own leaks.
extern const char* const MEMCHECK_SUPPRESSIONS;
// The scheduling examples (contrib/) and the man pages of this build.
extern const char* const CONTRIB_FOLDER;
extern const char* const MAN_FOLDER;
// scripts/ of the source tree.
extern const char* const SCRIPTS_FOLDER;
// A fuzzer's corpus and findings in the source tree.
extern const char* const FUZZ_CORPUS;
extern const char* const FUZZ_FINDINGS;

} // namespace dstar

#endif
