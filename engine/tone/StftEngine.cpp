/*
 * Implements the set-up and per-frame steps of the short-time transform engine. prepare sizes
 * every buffer, builds the analysis window and a synthesis window scaled to match it, and then
 * calls reset to zero the signal state and positions. While process runs, each completed hop calls
 * analyseFrame, then the caller's bin edit, then synthesiseFrame. analyseFrame unrolls the input
 * ring oldest-first into fftBuffer under the analysis window and transforms it. synthesiseFrame
 * inverts that same buffer and overlap-adds it into the accumulator.
 */
#include "engine/tone/StftEngine.h"

#include <algorithm>
#include <cmath>

void StftEngine::prepare (int order, int hop)
{
    fftOrder = order;
    // For order 10 this gives fftSize 1024 and numBins 513, which are bins 0 through Nyquist of a
    // real input.
    fftSize = 1 << order;
    jassert (hop > 0 && hop <= fftSize);
    // The jassert only stops debug builds; the clamp keeps hopSize inside [1, fftSize] in release
    // builds too.
    hopSize = juce::jlimit (1, fftSize, hop);
    numBins = fftSize / 2 + 1;

    fft = std::make_unique<juce::dsp::FFT> (order);

    // Square root of a periodic Hann window: 0 at index 0, 1 at index N / 2.
    constexpr float twoPi = 6.2831855f;
    const auto size = (size_t) fftSize;
    analysisWindow.resize (size);

    for (size_t i = 0; i < size; ++i)
    {
        const float phase = (float) i * twoPi / (float) fftSize;
        analysisWindow[i] = std::sqrt (0.5f - 0.5f * std::cos (phase));
    }

    // Scale the synthesis window so that the product of both windows,
    // overlap-added at hop spacing, sums to 1.
    double overlapSum = 0.0;

    // This sums the squared analysis window at one sample position across every frame that
    // overlaps it. For fftSize 1024 and hop 256 the indices are 0, 768, 512 and 256, which give 0
    // + 0.5 + 1 + 0.5 = 2, so the synthesis gain is 0.5.
    for (int k = 0; k < fftSize / hopSize; ++k)
    {
        const auto w = (double) analysisWindow[(size_t) ((fftSize - k * hopSize) % fftSize)];
        overlapSum += w * w;
    }

    const auto synthesisGain = (float) (1.0 / overlapSum);
    synthesisWindow = analysisWindow;

    for (auto& w : synthesisWindow)
        w *= synthesisGain;

    inputRing.assign (size, 0.0f);
    outputAccumulator.assign (size, 0.0f);
    outputFifo.assign ((size_t) hopSize, 0.0f);
    // JUCE's real-only transforms work in place on 2 * fftSize floats.
    fftBuffer.assign (2 * size, 0.0f);

    // reset also zeroes the ring write position, the frame counter and the FIFO read position.
    reset();
}

void StftEngine::reset() noexcept
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (outputAccumulator.begin(), outputAccumulator.end(), 0.0f);
    std::fill (outputFifo.begin(), outputFifo.end(), 0.0f);
    inputWritePos = 0;
    samplesSinceFrame = 0;
    outputReadPos = 0;
}

std::complex<float>* StftEngine::analyseFrame() noexcept
{
    // The ring's oldest sample sits at inputWritePos: copy from there to the
    // ring's end, then from its start.
    const int firstPart = fftSize - inputWritePos;
    const float* ring = inputRing.data();
    const float* window = analysisWindow.data();
    float* frame = fftBuffer.data();

    // When inputWritePos is 0, firstPart is fftSize and the second loop does nothing.
    for (int j = 0; j < firstPart; ++j)
        frame[j] = ring[inputWritePos + j] * window[j];

    for (int j = firstPart; j < fftSize; ++j)
        frame[j] = ring[j - firstPart] * window[j];

    // Passing true computes only the non-negative frequencies, as interleaved real and imaginary
    // pairs, which is the layout of std::complex<float>.
    fft->performRealOnlyForwardTransform (frame, true);
    return reinterpret_cast<std::complex<float>*> (frame);
}

void StftEngine::synthesiseFrame() noexcept
{
    float* frame = fftBuffer.data();
    fft->performRealOnlyInverseTransform (frame);

    const float* window = synthesisWindow.data();
    float* sum = outputAccumulator.data();

    for (int j = 0; j < fftSize; ++j)
        sum[j] = window[j] * frame[j] + sum[j];

    // process reads exactly hopSize FIFO samples between frames, so restarting the read position
    // here keeps it in step with samplesSinceFrame.
    outputReadPos = 0;
    std::copy (sum, sum + hopSize, outputFifo.begin());
    // The first hop has now received every overlapping frame and is complete; the rest moves down
    // one hop and the top hop is cleared for the next frame.
    std::copy (sum + hopSize, sum + fftSize, sum);
    std::fill (sum + (fftSize - hopSize), sum + fftSize, 0.0f);
}
