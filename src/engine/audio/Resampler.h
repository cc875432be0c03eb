#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

struct soxr;

// Converts interleaved 16-bit PCM from one rate to another with libsoxr's high-quality filter,
// block by block, keeping the filter state across blocks. Input at the output rate passes
// through untouched.
class Resampler {
public:
    // A resampler that cannot be set up passes nothing through; see isValid().
    Resampler(int inputRate, int outputRate, int channelCount);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;

    bool isValid() const { return m_passThrough || m_soxr; }
    // The number of output frames a whole stream of `inputFrames` turns into.
    qint64 outputFrames(qint64 inputFrames) const;

    // The output for `interleaved`, as far as the filter has seen enough input to produce it.
    std::vector<qint16> process(std::vector<qint16> &&interleaved);
    // The output still held by the filter at the end of the stream.
    std::vector<qint16> flush();

private:
    std::vector<qint16> run(const qint16 *input, size_t inputFrames);

    struct Deleter {
        void operator()(soxr *resampler) const;
    };

    int m_inputRate;
    int m_outputRate;
    int m_channelCount;
    bool m_passThrough;
    std::unique_ptr<soxr, Deleter> m_soxr;
};
