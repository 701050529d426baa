#pragma once

#include "engine/Settings.h"
#include "engine/tone/SuppressorChannel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>
#include <vector>

// A smooth ramp from y0 at x0 to y1 at x1 (smoothStep between the two), single precision.
float smoothMap (float x, float x0, float x1, float y0, float y1) noexcept;

// Spectral tone protection for two channels. In every transform frame it finds
// bins that stand out above the strongest bins of their neighbourhood, smooths
// that detection per bin and reduces the bin by it; it also measures six
// log-spaced harshness bands against the energy outside their range and reduces
// a band that stands out in the channel's next frame. Each bin gets the larger
// of the two reductions. Latency: channels[0].engine.fftSize samples.
class ResonanceSuppressor
{
public:
    static constexpr int numBands = SuppressorChannel::numHarshnessBands;

    // Harshness quantities that stay fixed for one frame, from the settings.
    struct HarshnessFrame
    {
        float lowHz = 0.0f;            // lower edge of the range, at least 20 Hz
        float highHz = 0.0f;           // upper edge, at least lowHz + 200 Hz
        float baseThresholdDb = 0.0f;  // 10 dB at sensitivity 0, 0 dB at 1
        float logSpan = 0.0f;          // logf (highHz / lowHz)
        float lowerRampHz = 0.0f;      // half-width of the ramp at the lower edge
        float nyquistHz = 0.0f;
        float upperRampHz = 0.0f;      // half-width of the ramp at the upper edge
        float referenceFloorHz = 0.0f; // lowest frequency that counts for the reference
    };

    // Configures both channels (Live: 1024-point frames every 256 samples;
    // Studio: 2048 every 512) and clears all state. Allocates.
    void prepare (double newSampleRate, bool studio);

    // Clears the engines, the detection and the harshness state of both channels.
    void reset() noexcept;

    // Stores the settings and derives the attack and release coefficients.
    void setSettings (const SuppressorSettings& newSettings) noexcept;

    // Suppresses buffer channels 0 and 1 in place. Does nothing while both amounts are 0.
    void processChannels (juce::AudioBuffer<float>& buffer) noexcept;

    // One frame of one channel: bins points at numBins non-negative-frequency bins.
    void processFrame (SuppressorChannel& channel, std::complex<float>* bins, int numBins) noexcept;

    static float harshnessFrequencyWeight (float hz) noexcept;
    static int harshnessBandIndex (float hz, float lowHz, float highHz) noexcept;
    static float harshnessBandMembership (float hz, float lowHz, float highHz, float nyquistHz) noexcept;
    static float harshnessBandCentre (int band, float lowHz, float highHz) noexcept;

    // Neighbourhood radius in bins: 550 Hz at sharpness 0 to 260 Hz at 1, within 2..48 bins.
    static int neighbourhoodRadius (float sharpness, float binHz) noexcept;

    static HarshnessFrame makeHarshnessFrame (const SuppressorSettings& settings, double sampleRate) noexcept;

    SuppressorChannel channels[2];
    SuppressorSettings settings;
    double sampleRate = 48000.0;
    double hopMs = 0.0;           // one hop in milliseconds: the period of every smoothing
    float attackCoeff = 0.0f;     // per frame, rising detection
    float releaseCoeff = 0.0f;    // per frame, falling detection
    float bandEnergyCoeff = 0.0f;
    float bandRiseCoeff = 0.0f;
    float bandFallCoeff = 0.0f;

private:
    // Energy sums of one frame, in double precision.
    struct HarshnessSums
    {
        double bandEnergy[numBands] {};
        double bandWeight[numBands] {};
        double referenceEnergy = 0.0;
        double referenceWeight = 0.0;
    };

    void updateResonanceCoefficients() noexcept;

    // What each bin's harshness step needs from its frequency alone. The values
    // depend only on the transform size, the sample rate and the harshness
    // range, so they are kept across frames and recomputed when one changes.
    struct BinTables
    {
        std::vector<float> hz;         // centre frequency of each bin
        std::vector<float> weight;     // harshnessFrequencyWeight (hz)
        std::vector<float> membership; // band membership for the range below
        std::vector<int> band;         // band index for the range below
        int fftSize = 0;               // transform size the frequencies were made for
        float lowHz = 0.0f, highHz = 0.0f, lowerRampHz = 0.0f, upperRampHz = 0.0f;
        bool bandsValid = false;
    };

    // Brings the tables in line with this frame; allocates nothing once prepared.
    void updateBinTables (int fftSize, int numBins, const HarshnessFrame& frame) noexcept;

    // Adds the bin's energy to the frame's sums and returns its harshness
    // reduction from the previous frame's band reductions.
    static float harshnessBinReduction (const SuppressorChannel& channel, const HarshnessFrame& frame,
                                        const BinTables& tables, int bin, float magnitude,
                                        HarshnessSums& sums) noexcept;

    void updateHarshnessBands (SuppressorChannel& channel, const HarshnessFrame& frame,
                               const HarshnessSums& sums) const noexcept;

    // Magnitude of every bin of the current frame, updated as each bin's gain is applied.
    std::vector<float> magnitudes;
    BinTables binTables;
};
