/*
 * Registers one flite voice for the process and wraps it in a SpeechEngine. Each piece becomes a
 * wave that is appended as floats and then freed; the voice itself is shared by the engines opened
 * here and is not freed with them.
 */
#include "speech/flite_engine.h"

#include <mutex>

#include <flite/flite.h>

extern "C" cst_voice* register_cmu_us_rms(const char* voxdir);

namespace dstar {

namespace {

// Maps 16-bit samples to floats: -32768 becomes -1.0, 16384 becomes 0.5.
constexpr float SHORT_SCALE = 1.0f / 32768.0f;

cst_voice* fliteVoice()
{
    static cst_voice* voice = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        flite_init();
        voice = register_cmu_us_rms(nullptr);
    });
    return voice;
}

} // namespace

std::unique_ptr<SpeechEngine> openFliteEngine(const SpokenLanguage& language, std::string& reason)
{
    cst_voice* voice = fliteVoice();
    if (voice == nullptr) {
        reason = std::string("flite has no voice ") + language.voice;
        return nullptr;
    }
    // The voice's rate, known from a wave of nothing.
    cst_wave* probe = flite_text_to_wave("", voice);
    // SpeechEngine takes its rate at construction, before any piece is spoken; 16000 stands in
    // where the probe gives no wave.
    const int rate = probe != nullptr ? probe->sample_rate : 16000;
    if (probe != nullptr)
        delete_wave(probe);
    return std::make_unique<SpeechEngine>(
        rate, [voice](const std::string& piece, std::vector<float>& samples, std::string& why) {
            cst_wave* wave = flite_text_to_wave(piece.c_str(), voice);
            if (wave == nullptr) {
                why = "flite could not speak it";
                return false;
            }
            const short* from = wave->samples;
            for (int i = 0; i < wave->num_samples; ++i)
                samples.push_back(float(from[i]) * SHORT_SCALE);
            delete_wave(wave);
            return true;
        });
}

} // namespace dstar
