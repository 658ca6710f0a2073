// voice_compare: decodes sets of frames with the project's decoder and with
// ambe-judge (mbelib), and compares each frame's parameters within the
// codec's tolerance and the sound's level; prints a Markdown table. The
// decoder follows DVSI's AMBE-3000 where mbelib does not: each such difference
// is counted by its reason, and only a difference without one is a fault.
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
#include "voice/ambe_frame.h"
#include "voice/ambe_tables.h"
#include "voice/pi.h"
#include "voice/voice_decoder.h"
#include "voice/voice_parameters.h"

using namespace dstar;

namespace {

struct FrameSet {
    std::string name;
    std::vector<VoiceFrameBytes> frames;
    std::vector<int> flipped; // bits flipped in C0 and C1, or -1 where a word had more than 3
    // Whether the sound's level must be mbelib's within 2 dB: not where random
    // gains play louder under the absolute law, nor where the decoder mutes
    // under sustained errors.
    bool levelHeld = true;
};

struct Tally {
    size_t frames = 0;
    size_t mismatched = 0; // frames that differ where no design explains it: faults
    size_t kindDiffers = 0;
    size_t shapeDiffers = 0; // harmonics or voicing
    size_t valueDiffers = 0; // f0, gain or an amplitude beyond the tolerance
    double worstRelative = 0;
    // Frames that differ as the chip's rules make them differ, by reason.
    size_t gainLaw = 0;       // checked after rescaling by the two gain laws' difference
    size_t voicingReach = 0;  // voiced within 250 Hz below a voiced band
    size_t nullFrame = 0;     // b0 124: 14 unvoiced harmonics at 250 Hz
    size_t lost = 0;          // b0 125, 127, 126 without a tone, four errors in C0: we repeat or mute
    size_t tones = 0;         // b0 126 with a single tone: we sound it, mbelib silences it
    size_t judgeConceals = 0; // mbelib repeats (over 3 corrections) or mutes, or silences a tone
    size_t errorMute = 0;     // our mute under sustained errors
    size_t memory = 0;        // after a frame the two remember differently: the shape checked alone
    size_t countChecked = 0;  // frames whose count of flipped bits is known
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

// The log2 amplitudes that mbelib remembers of a frame it printed: the
// amplitudes before the unvoiced bands' scaling.
SpectralMemory memoryOf(const nlohmann::json& frame)
{
    if (frame.is_null())
        return restingMemory();
    SpectralMemory memory;
    memory.harmonics = frame["harmonics"].get<int>();
    memory.gain = frame["gain"].get<double>();
    const double w0 = 2 * PI * frame["f0"].get<double>() / VOICE_SAMPLE_RATE;
    const double unvoicedScale = UNVOICED_SCALE / std::sqrt(static_cast<double>(static_cast<float>(w0)));
    for (int l = 1; l <= memory.harmonics; ++l) {
        double amplitude = frame["amplitudes"][l - 1].get<double>();
        if (frame["voiced"][l - 1].get<int>() == 0)
            amplitude /= unvoicedScale;
        memory.log2Amplitudes[l] = amplitude > 0 ? std::log(amplitude) / LN2_AS_QUANTISED : 0;
    }
    return memory;
}

// Whether mbelib voiced the 500 Hz band `band` of a frame: by a harmonic of
// its own in it, or else by the band's bit of b1.
bool judgeVoicedBand(const nlohmann::json& theirs, int band, float f0, int voicingIndex)
{
    for (int m = 1; m <= theirs["harmonics"].get<int>(); ++m) {
        if (harmonicBand(m, f0) == band)
            return theirs["voiced"][m - 1].get<int>() != 0;
    }
    return AMBE_VOICING_BANDS[voicingIndex][band] != 0;
}

// A frame both decoders played from its bits. The parameters are rebuilt
// here from mbelib's own memory of the previous frame, so that they must
// match mbelib's but for the chip's rules: the gain (absolute, so every
// amplitude differs by the two laws' difference in the log gain) and the
// voicing's 250 Hz reach (which moves a harmonic's unvoiced scaling). The
// decoder's own parameters must then be those, unless its memory has differed
// from mbelib's in the last MEMORY_FRAMES frames (it decays by 0.65 a frame).
// Returns "" or what differs without a reason.
std::string checkSpeech(const nlohmann::json& theirs, const nlohmann::json& before,
                        const AmbeIndices& indices, const DecodedVoiceFrame& decoded, int sinceDiverged,
                        Tally* tally)
{
    constexpr int MEMORY_FRAMES = 24;
    const SpectralMemory memory = memoryOf(before);
    VoiceParameters rebuilt;
    SpectralMemory next;
    if (!rebuildParameters(indices, memory, &rebuilt, &next))
        return "kind";
    const float f0 = fundamentalOf(indices.pitch);
    if (theirs["harmonics"].get<int>() != rebuilt.harmonics)
        return "shape";
    bool reach = false;
    for (int l = 1; l <= rebuilt.harmonics; ++l) {
        const bool own = theirs["voiced"][l - 1].get<int>() != 0;
        int above = static_cast<int>(static_cast<float>(l) * 16.0f * f0 + 0.5f);
        above = above < AMBE_VOICING_BANDS_COUNT - 1 ? above : AMBE_VOICING_BANDS_COUNT - 1;
        const bool expected = own || judgeVoicedBand(theirs, above, f0, indices.voicing);
        if (rebuilt.voiced[l] != expected)
            return "shape";
        reach = reach || rebuilt.voiced[l] != own;
    }
    // mbelib's gain: Dg[b2] + 0.5 of the previous frame's.
    const double judgeGain = theirs["gain"].get<double>();
    const double step = judgeGain - 0.5 * memory.gain;
    if (!within(rebuilt.gain, 2 * step - 0.09, &tally->worstRelative) ||
        !within(rebuilt.f0Hz, theirs["f0"].get<double>(), &tally->worstRelative))
        return "values";
    const double rescale = std::exp(LN2_AS_QUANTISED * (rebuilt.gain - judgeGain));
    const double unvoicedScale = UNVOICED_SCALE / std::sqrt(f0 * static_cast<float>(2 * PI));
    for (int l = 1; l <= rebuilt.harmonics; ++l) {
        const bool own = theirs["voiced"][l - 1].get<int>() != 0;
        const double scaling = rebuilt.voiced[l] == own ? 1.0 : own ? unvoicedScale : 1 / unvoicedScale;
        if (!within(rebuilt.amplitudes[l], theirs["amplitudes"][l - 1].get<double>() * rescale * scaling,
                    &tally->worstRelative))
            return "values";
    }
    tally->gainLaw += std::fabs(rebuilt.gain - judgeGain) > 0.001;
    tally->voicingReach += reach;

    if (decoded.kind == VoiceFrameKind::Mute) {
        tally->errorMute++;
        return "";
    }
    if (decoded.kind != VoiceFrameKind::Speech)
        return "kind";
    const VoiceParameters& ours = decoded.parameters;
    if (ours.harmonics != rebuilt.harmonics)
        return "shape";
    for (int l = 1; l <= ours.harmonics; ++l) {
        if (ours.voiced[l] != rebuilt.voiced[l])
            return "shape";
    }
    if (!within(ours.gain, rebuilt.gain, &tally->worstRelative) ||
        !within(ours.f0Hz, rebuilt.f0Hz, &tally->worstRelative))
        return "values";
    if (sinceDiverged <= MEMORY_FRAMES) {
        tally->memory++;
        return "";
    }
    for (int l = 1; l <= ours.harmonics; ++l) {
        if (!within(ours.amplitudes[l], rebuilt.amplitudes[l], &tally->worstRelative))
            return "values";
    }
    return "";
}

FrameSet withErrors(const std::string& name, const std::vector<VoiceFrameBytes>& clean, uint32_t seed,
                    bool bursts)
{
    std::mt19937 random(seed);
    FrameSet set{name, {}, {}, bursts};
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
    nlohmann::json before; // mbelib's previous frame: what it predicts from
    int sinceDiverged = 0; // frames since the two decoders last remembered a frame differently
    bool diverged = false;
    for (size_t i = 0; i < set.frames.size(); ++i) {
        const size_t end = output.find('\n', start);
        if (end == std::string::npos)
            return false;
        const nlohmann::json theirs = nlohmann::json::parse(output.substr(start, end - start));
        start = end + 1;
        decoder.decode(set.frames[i].data(), &decoded);
        for (int16_t sample : decoded.samples)
            ownEnergy += static_cast<double>(sample) * sample;
        const AmbeFrameBits bits = decodeAmbeFrame(set.frames[i].data());
        const AmbeIndices indices = indicesOf(bits.parameterBits);
        const std::string theirKind = theirs["kind"].get<std::string>();
        const bool tone = !bits.c0Suspect && indices.pitch == AMBE_TONE_PITCH &&
            isPlayableTone(toneOf(bits.parameterBits).index);
        const bool ourLost = bits.c0Suspect || (indices.pitch >= AMBE_LOST_PITCH && !tone);
        std::string fault;
        tally->frames++;
        ++sinceDiverged;
        if (tone) {
            // mbelib silences a tone frame; the decoder sounds its tone.
            tally->tones++;
            if (decoded.kind != VoiceFrameKind::Tone && decoded.kind != VoiceFrameKind::Mute)
                fault = "kind";
            diverged = true;
        } else if (ourLost) {
            tally->lost++;
            if (decoded.kind != VoiceFrameKind::Repeat && decoded.kind != VoiceFrameKind::Mute)
                fault = "kind";
            diverged = true;
        } else if (theirKind != "speech") {
            tally->judgeConceals++;
            diverged = true;
        } else if (indices.pitch == AMBE_NULL_PITCH) {
            tally->nullFrame++;
            bool unvoiced = true;
            for (int l = 1; l <= decoded.parameters.harmonics; ++l)
                unvoiced = unvoiced && !decoded.parameters.voiced[l];
            if (decoded.parameters.harmonics != AMBE_NULL_HARMONICS ||
                std::fabs(decoded.parameters.f0Hz - 250) > 1e-3 || !unvoiced)
                fault = "shape";
            diverged = true;
        } else {
            fault = checkSpeech(theirs, before, indices, decoded, sinceDiverged, tally);
        }
        if (diverged) {
            sinceDiverged = 0;
            diverged = false;
        }
        if (!fault.empty()) {
            tally->kindDiffers += fault == "kind";
            tally->shapeDiffers += fault == "shape";
            tally->valueDiffers += fault == "values";
            if (tally->mismatched++ == 0)
                tally->firstMismatch = set.name + " frame " + std::to_string(i) + " (" + fault + "): ours " +
                    voiceFrameKindName(decoded.kind) + " b0 " + std::to_string(indices.pitch) + " L " +
                    std::to_string(decoded.parameters.harmonics) + ", theirs " + theirs.dump().substr(0, 200);
        }
        before = theirs;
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
        {"random", randomFrames(count, 1), {}, false},
        {"speech-like", speech, {}, true},
        withErrors("bit-errors", speechLikeFrames(count, 3), 4, false),
        withErrors("untrusted-bursts", speechLikeFrames(count, 5), 6, true),
    };
    std::puts(
        "| frames | compared | faults (kind / L or voicing / values) | worst relative difference | "
        "gain law | voicing reach | null | tone | lost | mbelib conceals | error mute | memory differs | "
        "flipped bits counted exactly | judge counted fewer | repeated / muted | level ours / judge |");
    std::puts("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|");
    bool allAgree = true;
    for (const FrameSet& set : sets) {
        Tally tally;
        if (!compare(set, judge, folder, &tally)) {
            std::fprintf(stderr, "voice_compare: %s: could not run %s or read its output\n", set.name.c_str(),
                         judge.c_str());
            return 2;
        }
        const std::string counted = tally.countChecked
            ? std::to_string(tally.countChecked - tally.countWrong) + " of " +
                std::to_string(tally.countChecked)
            : "–";
        const std::string fewer = tally.countChecked ? std::to_string(tally.judgeCountedFewer) : "–";
        std::printf(
            "| %s | %zu | %zu (%zu / %zu / %zu) | %.2g | %zu | %zu | %zu | %zu | %zu | %zu | %zu | %zu | %s | %s | "
            "%zu / %zu | %.1f / %.1f dBFS%s |\n",
            set.name.c_str(), tally.frames, tally.mismatched, tally.kindDiffers, tally.shapeDiffers,
            tally.valueDiffers, tally.worstRelative, tally.gainLaw, tally.voicingReach, tally.nullFrame,
            tally.tones, tally.lost, tally.judgeConceals, tally.errorMute, tally.memory, counted.c_str(),
            fewer.c_str(), tally.repeats, tally.mutes, tally.ownDbfs, tally.judgeDbfs,
            set.levelHeld ? "" : " (not held)");
        if (tally.mismatched > 0) {
            std::fprintf(stderr, "voice_compare: first fault: %s\n", tally.firstMismatch.c_str());
            allAgree = false;
        }
        allAgree = allAgree && tally.countWrong == 0 &&
            (!set.levelHeld || std::fabs(tally.ownDbfs - tally.judgeDbfs) <= 2);
    }
    return allAgree ? 0 : 1;
}
