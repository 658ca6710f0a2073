// Writes the seed inputs of the audio fuzzer into a folder:
//   write_audio_corpus FOLDER
#include <cstdio>
#include <fstream>

#include "fuzz/audio/audio_seeds.h"

using namespace dstar;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: write_audio_corpus FOLDER\n", stderr);
        return 1;
    }
    for (const AudioSeed& seed : audioSeeds()) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(seed.input.data()), std::streamsize(seed.input.size()));
        // The flush brings out a failed open or write while the path can still be named and the
        // exit status set; the destructor would close the file without a word. Files written
        // before the failure stay in the folder.
        if (!file.flush()) {
            std::fprintf(stderr, "write_audio_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
