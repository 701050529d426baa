#pragma once

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <memory>
#include <vector>

// Carries one channel into overlapping spectral frames and back: every hop it
// windows the last fftSize input samples (square-root periodic Hann), runs a
// real forward transform, lets a frame callback change the non-negative
// frequency bins in place, transforms back and overlap-adds the result.
// Latency: exactly fftSize samples. Input and output may be the same buffer.
class StftEngine
{
public:
    // Allocates every buffer and the transform; clears the signal state.
    void prepare (int order, int hop);

    // Clears the signal state; the configuration and buffers stay.
    void reset() noexcept;

    // Takes numSamples input samples and writes numSamples output samples.
    // frameCallback (std::complex<float>* bins, int numBins) runs once per frame
    // and may change the bins in place. Any callable works; a lambda keeps the
    // call free of std::function and of any allocation.
    template <typename FrameCallback>
    void process (const float* input, float* output, int numSamples, FrameCallback&& frameCallback)
    {
        if (numSamples <= 0)
            return;

        if (fft == nullptr)
        {
            // Not prepared: no transform and no latency, the signal passes unchanged.
            for (int s = 0; s < numSamples; ++s)
                output[s] = input[s];

            return;
        }

        for (int s = 0; s < numSamples; ++s)
        {
            // input[s] is taken before output[s] is written, so in place is exact.
            inputRing[(size_t) inputWritePos] = input[s];

            if (++inputWritePos == fftSize)
                inputWritePos = 0;

            output[s] = outputFifo[(size_t) outputReadPos];

            ++samplesSinceFrame;
            ++outputReadPos;

            if (samplesSinceFrame == hopSize)
            {
                samplesSinceFrame = 0;
                frameCallback (analyseFrame(), numBins);
                synthesiseFrame();
            }
        }
    }

    int fftOrder = 0;
    int fftSize = 0;
    int hopSize = 0;
    int numBins = 0;
    int inputWritePos = 0;     // next ring write, also the oldest sample held
    int samplesSinceFrame = 0;
    int outputReadPos = 0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> analysisWindow;
    std::vector<float> synthesisWindow;
    std::vector<float> inputRing;
    std::vector<float> outputAccumulator;  // element 0 is the next sample to complete
    std::vector<float> outputFifo;         // one hop of completed output
    std::vector<float> fftBuffer;          // 2 * fftSize floats for the real-only transforms

private:
    // Windows the last fftSize input samples, oldest first, and transforms them;
    // returns the numBins bins held in fftBuffer.
    std::complex<float>* analyseFrame() noexcept;

    // Transforms the bins back, overlap-adds the frame, hands one completed hop
    // to the output FIFO and moves the accumulator down by one hop.
    void synthesiseFrame() noexcept;
};
