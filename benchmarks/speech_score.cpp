// The speech benchmark's measures:
//   speech_score accuracy SENTENCES HEARD   word accuracy of HEARD's lines against SENTENCES'
//   speech_score distance SOURCE.wav CODED.wav   log-spectral distance, dB
// The word accuracy is 1 - (substitutions + deletions + insertions) / words,
// over all lines, with lines paired in order. The distance compares 32 ms
// frames every 20 ms of the two 8 kHz files (CODED first aligned to SOURCE by
// the delay that correlates them best, and scaled to its mean square), as the
// root mean square of the difference of their power spectra in dB over 0 to
// 4 kHz, over the frames of SOURCE within 40 dB of its loudest.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "voice/fft.h"

namespace {

std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        std::string lower;
        for (char c : w) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'')
                lower += char(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!lower.empty())
            words.push_back(lower);
    }
    return words;
}

size_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> linesOf(const char* path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool readWav(const char* path, std::vector<float>* out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0)
        return false;
    for (size_t p = 12; p + 8 <= file.size();) {
        const uint32_t size = uint32_t(file[p + 4]) | uint32_t(file[p + 5]) << 8 |
            uint32_t(file[p + 6]) << 16 | uint32_t(file[p + 7]) << 24;
        if (std::memcmp(&file[p], "data", 4) == 0) {
            const size_t end = std::min(file.size(), p + 8 + size);
            for (size_t q = p + 8; q + 2 <= end; q += 2)
                out->push_back(float(int16_t(file[q] | file[q + 1] << 8)) / 32768.0f);
            return true;
        }
        p += 8 + size + (size & 1);
    }
    return false;
}

// The power spectra in dB of the frames of x, 128 bins each from 31 Hz.
std::vector<std::vector<double>> spectraOf(const std::vector<float>& x)
{
    const size_t size = 256;
    dstar::Fft fft(size);
    std::vector<std::vector<double>> frames;
    std::vector<std::complex<float>> buffer(size);
    const double pi = std::acos(-1.0);
    for (size_t start = 0; start + size <= x.size(); start += 160) {
        for (size_t n = 0; n < size; ++n)
            buffer[n] = x[start + n] * float(0.5 - 0.5 * std::cos(2 * pi * double(n) / size));
        fft.forward(buffer.data());
        std::vector<double> db(size / 2);
        for (size_t k = 1; k <= size / 2; ++k)
            db[k - 1] = 10 * std::log10(std::norm(buffer[k]) + 1e-10);
        frames.push_back(db);
    }
    return frames;
}

int distance(const char* sourcePath, const char* codedPath)
{
    std::vector<float> source, coded;
    if (!readWav(sourcePath, &source) || !readWav(codedPath, &coded)) {
        std::fprintf(stderr, "speech_score: cannot read %s or %s as WAV\n", sourcePath, codedPath);
        return 1;
    }
    // The delay of `coded`, up to 100 ms, by the cross-correlation.
    size_t bestDelay = 0;
    double best = -1e300;
    for (size_t delay = 0; delay <= 800; ++delay) {
        double sum = 0;
        for (size_t n = 0; n + delay < coded.size() && n < source.size(); ++n)
            sum += double(source[n]) * coded[n + delay];
        if (sum > best) {
            best = sum;
            bestDelay = delay;
        }
    }
    coded.erase(coded.begin(), coded.begin() + long(std::min(bestDelay, coded.size())));
    coded.resize(source.size(), 0.0f);
    double ss = 0, cs = 0;
    for (size_t n = 0; n < source.size(); ++n) {
        ss += double(source[n]) * source[n];
        cs += double(coded[n]) * coded[n];
    }
    const float scale = cs > 0 ? float(std::sqrt(ss / cs)) : 1.0f;
    for (float& v : coded)
        v *= scale;
    const auto a = spectraOf(source), b = spectraOf(coded);
    double loudest = -1e300;
    std::vector<double> energy(a.size());
    for (size_t f = 0; f < a.size(); ++f) {
        double e = 0;
        for (double v : a[f])
            e += std::pow(10.0, v / 10);
        energy[f] = 10 * std::log10(e + 1e-10);
        loudest = std::max(loudest, energy[f]);
    }
    double sum = 0;
    size_t frames = 0;
    for (size_t f = 0; f < a.size() && f < b.size(); ++f) {
        if (energy[f] < loudest - 40)
            continue;
        double d = 0;
        for (size_t k = 0; k < a[f].size(); ++k)
            d += (a[f][k] - b[f][k]) * (a[f][k] - b[f][k]);
        sum += std::sqrt(d / double(a[f].size()));
        ++frames;
    }
    std::printf("%.2f\n", frames ? sum / double(frames) : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "accuracy") == 0) {
        const auto sentences = linesOf(argv[2]), heard = linesOf(argv[3]);
        size_t words = 0, errors = 0;
        for (size_t i = 0; i < sentences.size(); ++i) {
            const auto truth = wordsOf(sentences[i]);
            words += truth.size();
            errors += editDistance(truth, i < heard.size() ? wordsOf(heard[i]) : std::vector<std::string>());
        }
        std::printf("%.1f\n", words ? 100.0 * (1.0 - double(errors) / double(words)) : 0.0);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "distance") == 0)
        return distance(argv[2], argv[3]);
    std::fprintf(stderr, "usage: speech_score accuracy SENTENCES HEARD | distance SOURCE.wav CODED.wav\n");
    return 2;
}
