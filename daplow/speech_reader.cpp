/*
 * Turns samples of whatever rate the source has into voice frames at 8 kHz, on demand. nextFrame
 * calls refill until pending holds a whole frame or the source is spent; refill reads one chunk,
 * and resample appends it to pending, through soxr or as it is. pendingStart marks how much of
 * pending has been given out. Once drained is set the source is not read again, and once failure
 * is set no more frames are given.
 */
#include "daplow/speech_reader.h"

#include <algorithm>
#include <cmath>

#include <soxr.h>

#include "voice/voice_decoder.h"

namespace dstar {

namespace {
constexpr size_t CHUNK_SAMPLES = 4096;
} // namespace

// The ratio is taken from audio, not from audioFile, which is empty once moved from; this relies
// on audio being declared before ratio.
SpeechReader::SpeechReader(std::unique_ptr<AudioFile> audioFile)
    : audio(std::move(audioFile)), ratio(double(VOICE_SAMPLE_RATE) / audio->sampleRate()),
      chunk(CHUNK_SAMPLES)
{
    startResampler();
}

SpeechReader::SpeechReader(std::unique_ptr<SpeechSynthesis> spoken)
    : speech(std::move(spoken)), ratio(double(VOICE_SAMPLE_RATE) / speech->sampleRate()), chunk(CHUNK_SAMPLES)
{
    startResampler();
}

void SpeechReader::startResampler()
{
    // Room for what one chunk becomes, with some to spare: from 44100 Hz, 4096 samples give about
    // 743.04, so 744 + 256 = 1000.
    output.resize(size_t(std::ceil(CHUNK_SAMPLES * ratio)) + 256);
    if (sourceRate() == VOICE_SAMPLE_RATE)
        return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler = soxr_create(sourceRate(), VOICE_SAMPLE_RATE, 1, &error, &io, &quality, &runtime);
    if (error != nullptr) {
        failure = std::string("its sample rate cannot be converted to 8 kHz (") + error + ")";
        // A null resampler otherwise means that samples are copied unchanged, so it is failure
        // that keeps audio at the wrong rate from going out.
        resampler = nullptr;
        drained = true;
    }
}

SpeechReader::~SpeechReader()
{
    if (resampler != nullptr)
        soxr_delete(resampler);
}

bool SpeechReader::nextFrame(float* samples)
{
    // A loop, since one refill may add less than a frame, or nothing while the resampler is still
    // filling.
    while (pending.size() - pendingStart < VOICE_FRAME_SAMPLES && refill()) { }
    const size_t available = std::min(pending.size() - pendingStart, VOICE_FRAME_SAMPLES);
    if (available == 0 || !failure.empty())
        return false;
    // Resampling can overshoot the input's peaks, and a float source may itself exceed full scale.
    for (size_t i = 0; i < available; ++i)
        samples[i] = std::max(-1.0f, std::min(1.0f, pending[pendingStart + i]));
    // With 80 samples left of a 160-sample frame, the other 80 become zeros.
    std::fill(samples + available, samples + VOICE_FRAME_SAMPLES, 0.0f);
    pendingStart += available;
    if (pendingStart == pending.size()) {
        pending.clear();
        pendingStart = 0;
    }
    return true;
}

bool SpeechReader::failed(std::string& reason) const
{
    if (failure.empty())
        return false;
    reason = failure;
    return true;
}

int SpeechReader::sourceRate() const
{
    return audio ? audio->sampleRate() : speech->sampleRate();
}

size_t SpeechReader::readSource(float* samples, size_t count)
{
    return audio ? audio->read(samples, count) : speech->read(samples, count);
}

bool SpeechReader::sourceFailed(std::string& reason) const
{
    return audio ? audio->failed(reason) : speech->failed(reason);
}

bool SpeechReader::refill()
{
    if (drained || !failure.empty())
        return false;
    // What was given out is dropped before more is added: pending stays a chunk long.
    pending.erase(pending.begin(), pending.begin() + long(pendingStart));
    pendingStart = 0;
    const size_t count = readSource(chunk.data(), chunk.size());
    if (count > 0) {
        resample(chunk.data(), count);
        return true;
    }
    drained = true;
    // The source writes its reason straight into failure, which also makes nextFrame drop a
    // partial frame still pending.
    if (sourceFailed(failure))
        return false;
    resample(nullptr, 0); // the resampler's last samples
    // True although the source is spent: nextFrame looks at pending again, and the next call
    // returns false.
    return true;
}

void SpeechReader::resample(const float* input, size_t count)
{
    if (resampler == nullptr) {
        pending.insert(pending.end(), input, input + count);
        return;
    }
    // soxr takes the whole chunk while there is room for what it gives; at the end
    // (no input) it gives what it holds until it gives nothing.
    do {
        size_t used = 0;
        size_t made = 0;
        const soxr_error_t error =
            soxr_process(resampler, input, count, &used, output.data(), output.size(), &made);
        if (error != nullptr) {
            failure = std::string("its audio could not be resampled (") + error + ")";
            return;
        }
        pending.insert(pending.end(), output.begin(), output.begin() + long(made));
        if (input != nullptr) {
            if (used == 0 && made == 0)
                return; // never seen: soxr takes input while it has room to give
            input += used;
            count -= used;
            if (count == 0)
                return;
        } else if (made == 0) {
            return;
        }
    } while (true);
}

} // namespace dstar
