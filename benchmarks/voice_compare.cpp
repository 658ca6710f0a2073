// voice_compare: decodes sets of frames with the project's decoder and with
// ambe-judge (mbelib), and compares each frame's parameters within the
// codec's tolerance and the sound's level; prints a Markdown table.
//
//   voice_compare --judge AMBE_JUDGE [--frames N] [--folder DIR]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "testing/voice_test_frames.h"
#include "voice/voice_decoder.h"

using namespace dstar;

namespace {

struct FrameSet {
    std::string name;
    std::vector<VoiceFrameBytes> frames;
    std::vector<int> flipped; // bits flipped in C0 and C1, or -1 where a word had more than 3
};

struct Tally {
    size_t frames = 0;
    size_t mismatched = 0;
    size_t kindDiffers = 0;
    size_t shapeDiffers = 0; // harmonics or voicing
    size_t valueDiffers = 0; // f0, gain or an amplitude beyond the tolerance
    double worstRelative = 0;
    size_t countChecked = 0; // frames whose count of flipped bits is known
    size_t countWrong = 0;
    size_t judgeCountedFewer = 0;
    size_t repeats = 0;
    size_t mutes = 0;
    double ownDbfs = 0;
    double judgeDbfs = 0;
    std::string firstMismatch;
};

bool within(double ours, double theirs, double* worst)
{
    const double difference = std::fabs(ours - theirs);
    const double scale = std::fabs(theirs);
    if (scale > 1)
        *worst = std::max(*worst, difference / scale);
    return difference <= std::max(0.001 * scale, 0.001);
}

double dbfs(double energy, size_t samples)
{
    return energy > 0 ? 10 * std::log10(energy / samples) - 20 * std::log10(32768.0) : -200;
}

FrameSet withErrors(const std::string& name, const std::vector<VoiceFrameBytes>& clean, uint32_t seed,
                    bool bursts)
{
    std::mt19937 random(seed);
    FrameSet set{name, {}, {}};
    int burst = 0;
    for (const VoiceFrameBytes& frame : clean) {
        std::vector<int> c0;
        std::vector<int> c1;
        if (bursts) {
            if (burst == 0 && random() % 12 == 0)
                burst = 1 + static_cast<int>(random() % 7);
            if (burst > 0) {
                // Two data bits in each word: correctable, but more than the
                // reference trusts.
                c0 = {12 + static_cast<int>(random() % 6), 18 + static_cast<int>(random() % 6)};
                c1 = {11 + static_cast<int>(random() % 6), 17 + static_cast<int>(random() % 6)};
                --burst;
            }
        } else {
            auto pick = [&random](int count, int width) {
                std::vector<int> bits;
                while (static_cast<int>(bits.size()) < count) {
                    const int bit = static_cast<int>(random() % width);
                    bool seen = false;
                    for (int b : bits)
                        seen = seen || b == bit;
                    if (!seen)
                        bits.push_back(bit);
                }
                return bits;
            };
            c0 = pick(static_cast<int>(random() % 5), 24);
            c1 = pick(static_cast<int>(random() % 5), 23);
        }
        VoiceFrameBytes damaged = withFlips(withFlips(frame, 0, c0), 1, c1);
        if (!bursts && random() % 4 == 0) {
            // and a flip in the unprotected words, which no code can see
            AmbeFrameWords words = frameWords(damaged.data());
            words.c3 ^= 1u << (random() % 14);
            putFrameWords(words, damaged.data());
        }
        set.frames.push_back(damaged);
        set.flipped.push_back(c0.size() > 3 || c1.size() > 3 ? -1 : static_cast<int>(c0.size() + c1.size()));
    }
    return set;
}

bool compare(const FrameSet& set, const std::string& judge, const std::string& folder, Tally* tally)
{
    const std::string frames = folder + "/" + set.name + ".ambe";
    const std::string wav = folder + "/" + set.name + ".wav";
    {
        std::ofstream out(frames, std::ios::binary);
        for (const VoiceFrameBytes& frame : set.frames)
            out.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        if (!out)
            return false;
    }
    const std::string command = "'" + judge + "' -P '" + frames + "' '" + wav + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string output;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    if (pclose(pipe) != 0)
        return false;

    VoiceDecoder decoder;
    DecodedVoiceFrame decoded;
    double ownEnergy = 0;
    size_t start = 0;
    for (size_t i = 0; i < set.frames.size(); ++i) {
        const size_t end = output.find('\n', start);
        if (end == std::string::npos)
            return false;
        const nlohmann::json theirs = nlohmann::json::parse(output.substr(start, end - start));
        start = end + 1;
        decoder.decode(set.frames[i].data(), &decoded);
        for (int16_t sample : decoded.samples)
            ownEnergy += static_cast<double>(sample) * sample;
        const VoiceParameters& p = decoded.parameters;
        const std::string kind = voiceFrameKindName(decoded.kind);
        bool shape = theirs["harmonics"].get<int>() == p.harmonics;
        if (shape) {
            for (int l = 0; l < p.harmonics; ++l)
                shape = shape && (theirs["voiced"][l].get<int>() != 0) == p.voiced[l + 1];
        }
        bool values = within(p.f0Hz, theirs["f0"].get<double>(), &tally->worstRelative) &&
            within(p.gain, theirs["gain"].get<double>(), &tally->worstRelative);
        for (int l = 0; shape && l < p.harmonics; ++l)
            values =
                within(p.amplitudes[l + 1], theirs["amplitudes"][l].get<double>(), &tally->worstRelative) &&
                values;
        const bool sameKind = theirs["kind"].get<std::string>() == kind;
        tally->frames++;
        tally->kindDiffers += !sameKind;
        tally->shapeDiffers += !shape;
        tally->valueDiffers += shape && !values;
        if (!sameKind || !shape || !values) {
            if (tally->mismatched++ == 0)
                tally->firstMismatch = set.name + " frame " + std::to_string(i) + ": ours " + kind + " L " +
                    std::to_string(p.harmonics) + ", theirs " + theirs.dump().substr(0, 200);
        }
        const int judgeCount = theirs["errors"].get<int>();
        if (!set.flipped.empty() && set.flipped[i] >= 0) {
            tally->countChecked++;
            tally->countWrong += decoded.correctedBits != set.flipped[i];
            tally->judgeCountedFewer += judgeCount < set.flipped[i];
        }
        tally->repeats += decoded.kind == VoiceFrameKind::Repeat;
        tally->mutes += decoded.kind == VoiceFrameKind::Mute;
    }
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double judgeEnergy = 0;
    for (size_t n = 44; n + 1 < bytes.size(); n += 2) {
        const auto sample =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[n]) | (static_cast<uint8_t>(bytes[n + 1]) << 8));
        judgeEnergy += static_cast<double>(sample) * sample;
    }
    const size_t samples = set.frames.size() * VOICE_FRAME_SAMPLES;
    tally->ownDbfs = dbfs(ownEnergy, samples);
    tally->judgeDbfs = dbfs(judgeEnergy, samples);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string judge;
    std::string folder = ".";
    size_t count = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--judge")
            judge = argv[i + 1];
        else if (option == "--frames")
            count = std::strtoul(argv[i + 1], nullptr, 10);
        else if (option == "--folder")
            folder = argv[i + 1];
    }
    if (judge.empty() || argc % 2 == 0) {
        std::fputs("usage: voice_compare --judge AMBE_JUDGE [--frames N] [--folder DIR]\n", stderr);
        return 2;
    }
    const std::vector<VoiceFrameBytes> speech = speechLikeFrames(count, 2);
    const FrameSet sets[] = {
        {"random", randomFrames(count, 1), {}},
        {"speech-like", speech, {}},
        withErrors("bit-errors", speechLikeFrames(count, 3), 4, false),
        withErrors("untrusted-bursts", speechLikeFrames(count, 5), 6, true),
    };
    std::puts(
        "| frames | compared | parameters differ (kind / L or voicing / values) | worst relative difference | "
        "flipped bits counted exactly | judge counted fewer | repeated / muted | level ours / judge |");
    std::puts("|---|---:|---:|---:|---:|---:|---:|---:|");
    bool allAgree = true;
    for (const FrameSet& set : sets) {
        Tally tally;
        if (!compare(set, judge, folder, &tally)) {
            std::fprintf(stderr, "voice_compare: %s: could not run %s or read its output\n", set.name.c_str(),
                         judge.c_str());
            return 2;
        }
        std::printf("| %s | %zu | %zu (%zu / %zu / %zu) | %.2g | %s | %s | %zu / %zu | %.1f / %.1f dBFS |\n",
                    set.name.c_str(), tally.frames, tally.mismatched, tally.kindDiffers, tally.shapeDiffers,
                    tally.valueDiffers, tally.worstRelative,
                    tally.countChecked ? (std::to_string(tally.countChecked - tally.countWrong) + " of " +
                                          std::to_string(tally.countChecked))
                                             .c_str()
                                       : "–",
                    tally.countChecked ? std::to_string(tally.judgeCountedFewer).c_str() : "–", tally.repeats,
                    tally.mutes, tally.ownDbfs, tally.judgeDbfs);
        if (tally.mismatched > 0) {
            std::fprintf(stderr, "voice_compare: first difference: %s\n", tally.firstMismatch.c_str());
            allAgree = false;
        }
        allAgree = allAgree && tally.countWrong == 0 && std::fabs(tally.ownDbfs - tally.judgeDbfs) <= 2;
    }
    return allAgree ? 0 : 1;
}
