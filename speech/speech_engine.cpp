// The engines of flite (English, its voice linked in) and espeak-ng.

#include "speech/speech_engine.h"

#include <cstring>
#include <mutex>

#include <espeak-ng/speak_lib.h>
#include <flite/flite.h>

#include "speech/espeak_data.h"

extern "C" cst_voice* register_cmu_us_rms(const char* voxdir);

namespace dstar {

class EngineVoice {
public:
    SpeechEngineKind kind = SpeechEngineKind::FLITE;
    cst_voice* flite = nullptr;
    int rate = 0;
};

namespace {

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

// espeak-ng starts once a process; its sample rate, or 0 where its data is missing.
int espeakRate()
{
    static int rate = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string parent = espeakDataParent();
        const int given =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, parent.empty() ? nullptr : parent.c_str(),
                              espeakINITIALIZE_DONT_EXIT);
        rate = given > 0 ? given : 0;
    });
    return rate;
}

int takeEspeakSamples(short* wave, int count, espeak_EVENT* events)
{
    if (wave == nullptr || count <= 0)
        return 0;
    auto* samples = static_cast<std::vector<float>*>(events->user_data);
    for (int i = 0; i < count; ++i)
        samples->push_back(float(wave[i]) * SHORT_SCALE);
    return 0;
}

} // namespace

SpeechEngine::SpeechEngine(std::unique_ptr<EngineVoice> engineVoice) : voice(std::move(engineVoice))
{
}

SpeechEngine::~SpeechEngine() = default;

std::unique_ptr<SpeechEngine> SpeechEngine::open(const SpokenLanguage& language, std::string& reason)
{
    std::unique_ptr<EngineVoice> voice(new EngineVoice);
    voice->kind = language.engine;
    if (language.engine == SpeechEngineKind::FLITE) {
        voice->flite = fliteVoice();
        if (voice->flite == nullptr) {
            reason = std::string("flite has no voice ") + language.voice;
            return nullptr;
        }
        voice->rate = 0; // known from the first wave; flite's voices give their own
        cst_wave* probe = flite_text_to_wave("", voice->flite);
        voice->rate = probe != nullptr ? probe->sample_rate : 16000;
        if (probe != nullptr)
            delete_wave(probe);
    } else {
        if (!espeakDataIsWhole(reason))
            return nullptr;
        voice->rate = espeakRate();
        if (voice->rate == 0) {
            reason = "espeak-ng cannot start: its data (espeak-ng-data) is missing";
            return nullptr;
        }
        if (espeak_SetVoiceByName(language.voice) != EE_OK) {
            reason = std::string("espeak-ng has no voice for the language \"") + language.code + "\"";
            return nullptr;
        }
        espeak_SetSynthCallback(takeEspeakSamples);
    }
    return std::unique_ptr<SpeechEngine>(new SpeechEngine(std::move(voice)));
}

int SpeechEngine::sampleRate() const
{
    return voice->rate;
}

bool SpeechEngine::speak(const std::string& piece, std::vector<float>& samples, std::string& reason)
{
    if (voice->kind == SpeechEngineKind::FLITE) {
        cst_wave* wave = flite_text_to_wave(piece.c_str(), voice->flite);
        if (wave == nullptr) {
            reason = "flite could not speak it";
            return false;
        }
        const short* from = wave->samples;
        for (int i = 0; i < wave->num_samples; ++i)
            samples.push_back(float(from[i]) * SHORT_SCALE);
        delete_wave(wave);
        return true;
    }
    const espeak_ERROR error = espeak_Synth(piece.c_str(), piece.size() + 1, 0, POS_CHARACTER, 0,
                                            espeakCHARS_UTF8, nullptr, &samples);
    if (error != EE_OK || espeak_Synchronize() != EE_OK) {
        reason = "espeak-ng could not speak it";
        return false;
    }
    return true;
}

} // namespace dstar
