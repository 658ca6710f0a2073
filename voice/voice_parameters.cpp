#include "voice/voice_parameters.h"

#include <cmath>

#include "voice/pi.h"

namespace dstar {

namespace {

constexpr int PRBA_POINTS = 8;
constexpr int MAX_BLOCK_LENGTH = 17;
constexpr int TRANSFORMED_COEFFICIENTS = 6;     // a block's coefficients past the 6th are 0
constexpr double PREDICTION = 0.65;             // of the previous frame's log amplitudes
constexpr float RESTING_FUNDAMENTAL = 0.09378f; // radians a sample

// The cosines of the inverse transforms: the 8-point one of the PRBA vector and
// those of each block length, in a table built once.
class InverseTransforms {
public:
    InverseTransforms()
    {
        for (int i = 0; i < PRBA_POINTS; ++i) {
            for (int m = 0; m < PRBA_POINTS; ++m)
                prba_[i][m] = weight(m) * std::cos(PI * m * (i + 0.5) / PRBA_POINTS);
        }
        for (int length = 1; length <= MAX_BLOCK_LENGTH; ++length) {
            for (int j = 0; j < length; ++j) {
                for (int k = 0; k < length; ++k)
                    block_[length][j][k] = weight(k) * std::cos(PI * k * (j + 0.5) / length);
            }
        }
    }

    // Element i of the 8 points from the 8 coefficients.
    double prba(int i, const double* coefficients) const
    {
        double sum = 0;
        for (int m = 0; m < PRBA_POINTS; ++m)
            sum += prba_[i][m] * coefficients[m];
        return sum;
    }

    // Element j of a block of `length` from its first `count` coefficients.
    double block(int length, int j, const double* coefficients, int count) const
    {
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += block_[length][j][k] * coefficients[k];
        return sum;
    }

private:
    static double weight(int k) { return k == 0 ? 1.0 : 2.0; }

    double prba_[PRBA_POINTS][PRBA_POINTS];
    double block_[MAX_BLOCK_LENGTH + 1][MAX_BLOCK_LENGTH][MAX_BLOCK_LENGTH] = {};
};

const InverseTransforms& transforms()
{
    static const InverseTransforms table;
    return table;
}

// The prediction residuals of the L log amplitudes, block by block.
void residuals(const AmbeIndices& indices, int harmonics, double* out)
{
    double prba[PRBA_POINTS] = {0};
    for (int m = 0; m < 3; ++m)
        prba[1 + m] = AMBE_PRBA24[indices.prba24][m];
    for (int m = 0; m < 4; ++m)
        prba[4 + m] = AMBE_PRBA58[indices.prba58][m];
    const PrbaBlockStarts starts = prbaBlockStarts(prba);

    int next = 0;
    for (int block = 0; block < 4; ++block) {
        const int length = AMBE_BLOCK_LENGTHS[harmonics][block];
        // The hoc index of the last block sets its highest bit only.
        const int row = block == 3 ? indices.hoc[3] * 2 : indices.hoc[block];
        double coefficients[TRANSFORMED_COEFFICIENTS] = {};
        coefficients[0] = starts.c[block][0];
        coefficients[1] = starts.c[block][1];
        const int count = length < TRANSFORMED_COEFFICIENTS ? length : TRANSFORMED_COEFFICIENTS;
        for (int k = 2; k < count; ++k)
            coefficients[k] = AMBE_HOC[block][row][k - 2];
        for (int j = 0; j < length; ++j)
            out[next++] = transforms().block(length, j, coefficients, count);
    }
}

} // namespace

PrbaBlockStarts prbaBlockStarts(const double* prba)
{
    double averages[PRBA_POINTS];
    for (int i = 0; i < PRBA_POINTS; ++i)
        averages[i] = transforms().prba(i, prba);
    PrbaBlockStarts starts;
    for (int block = 0; block < 4; ++block) {
        const double first = averages[2 * block];
        const double second = averages[2 * block + 1];
        starts.c[block][0] = 0.5 * (first + second);
        starts.c[block][1] = (first - second) / (2 * std::sqrt(2.0));
    }
    return starts;
}

SpectralMemory restingMemory()
{
    return SpectralMemory();
}

VoiceParameters restingParameters()
{
    VoiceParameters parameters;
    const SpectralMemory memory = restingMemory();
    parameters.f0Hz = RESTING_FUNDAMENTAL * static_cast<double>(VOICE_SAMPLE_RATE) / (2 * PI);
    parameters.harmonics = memory.harmonics;
    parameters.gain = memory.gain;
    return parameters;
}

bool isToneFrame(const AmbeIndices& indices)
{
    return indices.pitch == AMBE_TONE_PITCH;
}

bool isLostFrame(const AmbeIndices& indices)
{
    return indices.pitch == AMBE_LOST_PITCH || indices.pitch == AMBE_ALL_ONES_PITCH;
}

bool rebuildParameters(const AmbeIndices& indices, const SpectralMemory& previous,
                       VoiceParameters* parameters, SpectralMemory* next)
{
    if (indices.pitch < 0 || indices.pitch >= AMBE_LOST_PITCH)
        return false;
    const float f0 = fundamentalOf(indices.pitch);
    const float w0 = f0 * static_cast<float>(2 * PI);
    const int count = harmonicsOf(indices.pitch);

    // The previous log amplitudes, [0] and those past its L repeating its ends.
    double before[AMBE_MAX_HARMONICS + 2];
    for (int l = 1; l <= AMBE_MAX_HARMONICS + 1; ++l)
        before[l] = previous.log2Amplitudes[l <= previous.harmonics ? l : previous.harmonics];
    before[0] = before[1];

    // Each harmonic's prediction: the previous spectrum at the same place
    // relative to L, by linear interpolation.
    double predicted[AMBE_MAX_HARMONICS + 1];
    double predictedMean = 0;
    const double scale = static_cast<double>(previous.harmonics) / count;
    for (int l = 1; l <= count; ++l) {
        const double place = scale * l;
        const int below = static_cast<int>(place);
        const double fraction = place - below;
        predicted[l] = PREDICTION * ((1 - fraction) * before[below] + fraction * before[below + 1]);
        predictedMean += predicted[l];
    }
    predictedMean /= count;

    double residual[AMBE_MAX_HARMONICS];
    residuals(indices, count, residual);
    double residualMean = 0;
    for (int l = 0; l < count; ++l)
        residualMean += residual[l];
    residualMean /= count;

    const double gain = logGainOf(indices.gain);
    const double level = gain - 0.5 * std::log2(static_cast<double>(count)) - residualMean - predictedMean;
    const double unvoicedScale = UNVOICED_SCALE / std::sqrt(w0);

    parameters->f0Hz = static_cast<double>(f0) * VOICE_SAMPLE_RATE;
    parameters->harmonics = count;
    parameters->gain = gain;
    // `next` may be `previous`, which is read above only.
    next->harmonics = count;
    next->gain = gain;
    for (int l = 1; l <= AMBE_MAX_HARMONICS; ++l) {
        if (l > count) {
            parameters->voiced[l] = false;
            parameters->amplitudes[l] = 0;
            next->log2Amplitudes[l] = 0;
            continue;
        }
        // The null frame's b1 is ignored: every band of it is unvoiced.
        const bool voiced = indices.pitch != AMBE_NULL_PITCH && harmonicVoiced(indices.voicing, l, f0);
        const double log2Amplitude = residual[l - 1] + predicted[l] + level;
        next->log2Amplitudes[l] = log2Amplitude;
        parameters->voiced[l] = voiced;
        parameters->amplitudes[l] =
            std::exp(LN2_AS_QUANTISED * log2Amplitude) * (voiced ? 1.0 : unvoicedScale);
    }
    return true;
}

} // namespace dstar
