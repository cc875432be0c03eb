#include "engine/audio/Resampler.h"

#include <soxr.h>

#include <cmath>

void Resampler::Deleter::operator()(soxr *resampler) const {
    soxr_delete(resampler);
}

Resampler::Resampler(int inputRate, int outputRate, int channelCount)
    : m_inputRate(inputRate)
    , m_outputRate(outputRate)
    , m_channelCount(channelCount)
    , m_passThrough(inputRate == outputRate) {
    if (m_passThrough || inputRate <= 0 || outputRate <= 0 || channelCount <= 0)
        return;
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    // Decoding the same file twice gives the same samples.
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    m_soxr.reset(
        soxr_create(inputRate, outputRate, unsigned(channelCount), &error, &io, &quality, nullptr));
    if (error)
        m_soxr.reset();
}

Resampler::~Resampler() = default;

qint64 Resampler::outputFrames(qint64 inputFrames) const {
    if (m_passThrough)
        return inputFrames;
    return qint64(std::llround(double(inputFrames) * m_outputRate / m_inputRate));
}

std::vector<qint16> Resampler::process(std::vector<qint16> &&interleaved) {
    if (m_passThrough)
        return std::move(interleaved);
    return run(interleaved.data(), interleaved.size() / size_t(m_channelCount));
}

std::vector<qint16> Resampler::flush() {
    if (m_passThrough)
        return {};
    return run(nullptr, 0);
}

std::vector<qint16> Resampler::run(const qint16 *input, size_t inputFrames) {
    std::vector<qint16> output;
    if (!m_soxr)
        return output;
    // Room for the block's own output plus what the filter held back from earlier blocks.
    const size_t room = size_t(std::ceil(double(inputFrames) * m_outputRate / m_inputRate)) + 1024;
    size_t consumed = 0;
    // Flushing may produce more than one buffer's worth; so may a block after a long delay.
    for (;;) {
        const size_t start = output.size();
        output.resize(start + room * size_t(m_channelCount));
        size_t inputDone = 0;
        size_t outputDone = 0;
        const soxr_error_t error = soxr_process(
            m_soxr.get(), input ? input + consumed * size_t(m_channelCount) : nullptr,
            inputFrames - consumed, &inputDone, output.data() + start, room, &outputDone);
        output.resize(start + outputDone * size_t(m_channelCount));
        consumed += inputDone;
        if (error) {
            m_soxr.reset();
            return output;
        }
        if (outputDone < room && consumed >= inputFrames)
            return output;
    }
}
