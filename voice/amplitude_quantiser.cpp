#include "voice/amplitude_quantiser.h"

#include <algorithm>
#include <cmath>

#include "voice/ambe_tables.h"
#include "voice/pi.h"

namespace dstar {

namespace {

constexpr int BLOCKS = 4;
constexpr int CODED_COEFFICIENTS = 6; // of a block's transform; the rest are 0
constexpr size_t FINALISTS = 4;       // PRBA pairs rebuilt by the decoder and compared
constexpr double NOISE_PEAK = 4.0;    // the peak of a frame of noise over its RMS

// Coefficient k of the transform that turns a block's coefficients into its
// values, at value j: 1 for k = 0, 2 cos(pi k (j + 1/2) / length) beyond.
double basis(int k, int j, int length)
{
    return k == 0 ? 1.0 : 2.0 * std::cos(PI * k * (j + 0.5) / length);
}

// The rows of a block's higher-order codebook that its index can choose: of
// the last block's, whose index has a bit less, every other one.
int hocRows(int block)
{
    return block == 3 ? 8 : 16;
}
int hocRow(int block, int index)
{
    return block == 3 ? 2 * index : index;
}

} // namespace

AmplitudeQuantiser::AmplitudeQuantiser()
{
    static_assert(sizeof AMBE_PRBA24 / sizeof AMBE_PRBA24[0] == PRBA24_ROWS, "the first PRBA book");
    static_assert(sizeof AMBE_PRBA58 / sizeof AMBE_PRBA58[0] == PRBA58_ROWS, "the second PRBA book");
    for (size_t r = 0; r < PRBA24_ROWS; ++r) {
        const double v[8] = {0, AMBE_PRBA24[r][0], AMBE_PRBA24[r][1], AMBE_PRBA24[r][2], 0, 0, 0, 0};
        prba24_[r] = prbaBlockStarts(v);
    }
    for (size_t r = 0; r < PRBA58_ROWS; ++r) {
        const double v[8] = {
            0, 0, 0, 0, AMBE_PRBA58[r][0], AMBE_PRBA58[r][1], AMBE_PRBA58[r][2], AMBE_PRBA58[r][3]};
        prba58_[r] = prbaBlockStarts(v);
    }
}

AmplitudeChoice AmplitudeQuantiser::choose(const PerHarmonic<double>& target, const SpectralMemory& previous,
                                           AmbeIndices indices, double amplitudeLimit)
{
    const int count = harmonicsOf(indices.pitch);
    if (count == 0) {
        // A tone frame's pitch index, or none: no harmonics to choose for.
        AmplitudeChoice none;
        none.indices = indices;
        none.memory = previous;
        return none;
    }
    int lengths[BLOCKS], firsts[BLOCKS];
    for (int b = 0, first = 0; b < BLOCKS; ++b) {
        lengths[b] = AMBE_BLOCK_LENGTHS[count][b];
        firsts[b] = first;
        first += lengths[b];
    }

    // The shape that indices give, before the decoder takes its mean away.
    auto shape = [&](const AmbeIndices& ix, PerHarmonic<double>* out) {
        for (int b = 0; b < BLOCKS; ++b) {
            double c[CODED_COEFFICIENTS] = {
                prba24_[size_t(ix.prba24)].c[b][0] + prba58_[size_t(ix.prba58)].c[b][0],
                prba24_[size_t(ix.prba24)].c[b][1] + prba58_[size_t(ix.prba58)].c[b][1]};
            const int coded = std::min(lengths[b], CODED_COEFFICIENTS);
            for (int k = 2; k < coded; ++k)
                c[k] = AMBE_HOC[b][hocRow(b, ix.hoc[b])][k - 2];
            for (int j = 0; j < lengths[b]; ++j) {
                double v = 0;
                for (int k = 0; k < coded; ++k)
                    v += c[k] * basis(k, j, lengths[b]);
                (*out)[size_t(firsts[b] + j + 1)] = v;
            }
        }
    };

    // What the decoder adds to the indices' shape and gain step: its
    // prediction from the previous frame, found by rebuilding a first guess.
    AmbeIndices guess = indices;
    guess.gain = guess.prba24 = guess.prba58 = 0;
    for (int& h : guess.hoc)
        h = 0;
    VoiceParameters scratch;
    SpectralMemory rebuiltGuess;
    rebuildParameters(guess, previous, &scratch, &rebuiltGuess);
    PerHarmonic<double> guessShape{};
    shape(guess, &guessShape);
    double guessMean = 0;
    for (int l = 1; l <= count; ++l)
        guessMean += guessShape[size_t(l)];
    guessMean /= count;

    // What the indices must give: the target less the prediction.
    PerHarmonic<double> wanted{};
    double wantedMean = 0;
    for (int l = 1; l <= count; ++l) {
        const double prediction =
            rebuiltGuess.log2Amplitudes[size_t(l)] - (guessShape[size_t(l)] - guessMean) - logGainOf(0);
        wanted[size_t(l)] = target[size_t(l)] - prediction;
        wantedMean += wanted[size_t(l)];
    }
    wantedMean /= count;

    // The gain step to the mean.
    int gain = 0;
    for (int g = 1; g < 64; ++g) {
        if (std::fabs(logGainOf(g) - wantedMean) < std::fabs(logGainOf(gain) - wantedMean))
            gain = g;
    }
    indices.gain = gain;

    // The shape: each block's transform coefficients.
    double coefficients[BLOCKS][CODED_COEFFICIENTS] = {};
    for (int b = 0; b < BLOCKS; ++b) {
        const int coded = std::min(lengths[b], CODED_COEFFICIENTS);
        for (int k = 0; k < coded; ++k) {
            double sum = 0;
            for (int j = 0; j < lengths[b]; ++j)
                sum += (wanted[size_t(firsts[b] + j + 1)] - wantedMean) *
                    std::cos(PI * k * (j + 0.5) / lengths[b]);
            coefficients[b][k] = sum / lengths[b];
        }
    }

    // The higher-order coefficients of each block, alone in their dimensions.
    for (int b = 0; b < BLOCKS; ++b) {
        const int coded = std::min(lengths[b], CODED_COEFFICIENTS);
        double best = 1e300;
        indices.hoc[b] = 0;
        for (int index = 0; index < hocRows(b) && coded > 2; ++index) {
            double e = 0;
            for (int k = 2; k < coded; ++k) {
                const double d = coefficients[b][k] - AMBE_HOC[b][hocRow(b, index)][k - 2];
                e += d * d;
            }
            if (e < best) {
                best = e;
                indices.hoc[b] = index;
            }
        }
    }

    // The PRBA pair to the blocks' first two coefficients, each weighed by how
    // many log amplitudes it moves, less what the decoder's mean takes away.
    auto prbaError = [&](const PrbaBlockStarts& a, const PrbaBlockStarts* b) {
        double e = 0, moved = 0;
        for (int k = 0; k < BLOCKS; ++k) {
            const double c0 = a.c[k][0] + (b ? b->c[k][0] : 0.0);
            const double c1 = a.c[k][1] + (b ? b->c[k][1] : 0.0);
            const double d0 = coefficients[k][0] - c0, d1 = coefficients[k][1] - c1;
            e += lengths[k] * (d0 * d0 + 2 * d1 * d1);
            moved += lengths[k] * c0;
        }
        return e - moved * moved / count;
    };
    for (size_t r = 0; r < PRBA24_ROWS; ++r)
        firstRows_[r] = {prbaError(prba24_[r], nullptr), int(r)};
    std::partial_sort(firstRows_.begin(), firstRows_.begin() + PRBA24_KEPT, firstRows_.end());
    for (size_t i = 0; i < PRBA24_KEPT; ++i) {
        const int r24 = firstRows_[i].second;
        for (size_t r58 = 0; r58 < PRBA58_ROWS; ++r58)
            pairs_[i * PRBA58_ROWS + r58] = {prbaError(prba24_[size_t(r24)], &prba58_[r58]), {r24, int(r58)}};
    }
    std::partial_sort(pairs_.begin(), pairs_.begin() + FINALISTS, pairs_.end());
    const auto& pairs = pairs_;

    // The finalists as the decoder rebuilds them, against the target.
    AmplitudeChoice best;
    best.error = 1e300;
    for (size_t i = 0; i < FINALISTS; ++i) {
        AmplitudeChoice choice;
        choice.indices = indices;
        choice.indices.prba24 = pairs[i].second.first;
        choice.indices.prba58 = pairs[i].second.second;
        rebuildParameters(choice.indices, previous, &choice.rebuilt, &choice.memory);
        for (int l = 1; l <= count; ++l) {
            const double d = choice.memory.log2Amplitudes[size_t(l)] - target[size_t(l)];
            choice.error += d * d;
        }
        if (choice.error < best.error)
            best = choice;
    }

    // The gain step whose rebuilt power is nearest the target's: the shape's
    // errors take power that the mean of the log amplitudes does not show.
    auto powerOf = [&](const PerHarmonic<double>& log2Amplitudes) {
        double power = 0;
        for (int l = 1; l <= count; ++l)
            power += std::exp(2 * LN2_AS_QUANTISED * log2Amplitudes[size_t(l)]);
        return power;
    };
    const double targetPower = powerOf(target);
    auto levelError = [&](const AmplitudeChoice& c) {
        return std::fabs(std::log(powerOf(c.memory.log2Amplitudes) / targetPower));
    };
    for (int step : {1, -1}) {
        for (;;) {
            AmplitudeChoice next = best;
            next.indices.gain += step;
            if (next.indices.gain < 0 || next.indices.gain > 63)
                break;
            rebuildParameters(next.indices, previous, &next.rebuilt, &next.memory);
            if (levelError(next) >= levelError(best))
                break;
            best = next;
        }
    }
    best.error = 0;
    for (int l = 1; l <= count; ++l)
        best.error += std::pow(best.memory.log2Amplitudes[size_t(l)] - target[size_t(l)], 2);

    // A frame that would come out too loud for the decoder's output is turned
    // down. Its peak: the voiced harmonics' amplitudes adding up in phase, and
    // the unvoiced bands' noise (of UNVOICED_NOISE_POWER times an amplitude's
    // square) at NOISE_PEAK times its root mean square.
    auto amplitudeSum = [&](const VoiceParameters& p) {
        double voiced = 0, noise = 0;
        for (int l = 1; l <= p.harmonics; ++l) {
            const double a = p.amplitudes[size_t(l)];
            if (p.voiced[size_t(l)])
                voiced += a;
            else
                noise += UNVOICED_NOISE_POWER * a * a;
        }
        return voiced + NOISE_PEAK * std::sqrt(noise);
    };
    while (best.indices.gain > 0 && amplitudeSum(best.rebuilt) > amplitudeLimit) {
        --best.indices.gain;
        rebuildParameters(best.indices, previous, &best.rebuilt, &best.memory);
    }
    return best;
}

} // namespace dstar
