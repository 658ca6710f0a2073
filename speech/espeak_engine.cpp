/*
 * Opens espeak-ng with a language's voice and gathers its speech as floats. The address of the
 * caller's vector goes into espeak_Synth as user data and comes back with the events, so
 * takeEspeakSamples knows where to append. Voice and callback belong to the whole process, so
 * opening a second language also changes the voice of an engine already open.
 */
#include "speech/espeak_engine.h"

#include <mutex>

#include <espeak-ng/speak_lib.h>

#include "speech/espeak_data.h"

namespace dstar {

namespace {

constexpr float SHORT_SCALE = 1.0f / 32768.0f;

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
    // espeak-ng marks the end of synthesis with a null wave. Returning 0 lets it go on; 1 would
    // stop it.
    if (wave == nullptr || count <= 0)
        return 0;
    auto* samples = static_cast<std::vector<float>*>(events->user_data);
    for (int i = 0; i < count; ++i)
        samples->push_back(float(wave[i]) * SHORT_SCALE);
    return 0;
}

bool speakWithEspeak(const std::string& piece, std::vector<float>& samples, std::string& reason)
{
    // The size includes the closing zero byte.
    const espeak_ERROR error = espeak_Synth(piece.c_str(), piece.size() + 1, 0, POS_CHARACTER, 0,
                                            espeakCHARS_UTF8, nullptr, &samples);
    if (error != EE_OK || espeak_Synchronize() != EE_OK) {
        reason = "espeak-ng could not speak it";
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<SpeechEngine> openEspeakEngine(const SpokenLanguage& language, std::string& reason)
{
    // Checked before espeakRate, which keeps its first result: a failed start would stay 0 until
    // the process ends.
    if (!espeakDataIsWhole(reason))
        return nullptr;
    const int rate = espeakRate();
    if (rate == 0) {
        reason = "espeak-ng cannot start: its data (espeak-ng-data) is missing";
        return nullptr;
    }
    if (espeak_SetVoiceByName(language.voice) != EE_OK) {
        reason = std::string("espeak-ng has no voice for the language \"") + language.code + "\"";
        return nullptr;
    }
    espeak_SetSynthCallback(takeEspeakSamples);
    return std::make_unique<SpeechEngine>(rate, speakWithEspeak);
}

} // namespace dstar
