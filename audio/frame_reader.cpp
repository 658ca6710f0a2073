#include "audio/frame_reader.h"

#include <algorithm>
#include <cmath>

#include <soxr.h>

namespace dstar {

namespace {
constexpr size_t CHUNK_SAMPLES = 4096;
} // namespace

FrameReader::FrameReader(SampleSource samples, int rate, size_t length)
    : source(std::move(samples)), frameRate(rate), frameLength(length), chunk(CHUNK_SAMPLES)
{
    const double ratio = double(frameRate) / source.sampleRate(); // output samples per input sample
    output.resize(size_t(std::ceil(CHUNK_SAMPLES * ratio)) + 256);
    if (source.sampleRate() == frameRate)
        return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler = soxr_create(source.sampleRate(), frameRate, 1, &error, &io, &quality, &runtime);
    if (error != nullptr) {
        failure = "its sample rate cannot be converted to " + std::to_string(frameRate / 1000) + " kHz (" +
            error + ")";
        resampler = nullptr;
        drained = true;
    }
}

FrameReader::~FrameReader()
{
    if (resampler != nullptr)
        soxr_delete(resampler);
}

bool FrameReader::nextFrame(float* samples)
{
    while (pending.count() < frameLength && refill()) { }
    if (pending.count() == 0 || !failure.empty())
        return false;
    const size_t given = pending.take(samples, frameLength);
    std::fill(samples + given, samples + frameLength, 0.0f);
    return true;
}

bool FrameReader::failed(std::string& reason) const
{
    if (failure.empty())
        return false;
    reason = failure;
    return true;
}

bool FrameReader::refill()
{
    if (drained || !failure.empty())
        return false;
    const size_t count = source.read(chunk.data(), chunk.size());
    if (count > 0) {
        resample(chunk.data(), count);
        return true;
    }
    drained = true;
    if (source.failed(failure))
        return false;
    resample(nullptr, 0); // the resampler's last samples
    return true;
}

void FrameReader::resample(const float* input, size_t count)
{
    // What was given out is dropped before more is added: pending stays a chunk long.
    std::vector<float>& untaken = pending.untaken();
    if (resampler == nullptr) {
        untaken.insert(untaken.end(), input, input + count);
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
        untaken.insert(untaken.end(), output.begin(), output.begin() + long(made));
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
