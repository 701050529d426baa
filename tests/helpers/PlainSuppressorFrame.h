/*
 * Runs one frame of one suppressor channel bin by bin, reading the suppressor's settings, its
 * sample rate, the FFT size of channel 0 and its smoothing coefficients. Each bin's resonance
 * detection compares its magnitude with the mean of its three loudest neighbours. Each bin also
 * adds energy to its harshness band or to the reference, and its gain comes from the larger of the
 * resonance reduction and the band reduction left by the previous frame. After the bin loop the
 * band and reference energies are smoothed and the band reductions are updated for the next frame,
 * so the order of frames matters.
 */
#pragma once

#include "engine/tone/ResonanceSuppressor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// The suppressor frame written out plainly, as the reference that the
// optimised ResonanceSuppressor::processFrame must match bit for bit. Every
// frame constant is derived here from the settings (not through the
// suppressor's helpers), every neighbourhood is rescanned from the bins as
// they stand, and every per-bin quantity is evaluated afresh. Only the
// harshness band functions, tested on their own, are shared.
namespace plain
{
    // The state one suppressor channel carries from frame to frame.
    struct SuppressorChannelState
    {
        // One detection value per bin, starting at zero; bin 0 and the last bin are never updated.
        explicit SuppressorChannelState (int numBins) : detection ((size_t) numBins, 0.0f) {}

        std::vector<float> detection;
        float bandEnergy[ResonanceSuppressor::numBands] {};
        float bandDetection[ResonanceSuppressor::numBands] {};
        float bandReductionDb[ResonanceSuppressor::numBands] {};
        float referenceEnergy = 0.0f;
        float maxReductionDb = 0.0f;
    };

    inline float clamp01 (float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    // One frame of one channel with the suppressor's settings and coefficients.
    inline void suppressorFrame (const ResonanceSuppressor& suppressor, SuppressorChannelState& channel,
                                 std::complex<float>* bins, int numBins)
    {
        using RS = ResonanceSuppressor;
        const auto& s = suppressor.settings;
        const double rate = suppressor.sampleRate;
        const int fftSize = suppressor.channels[0].engine.fftSize;

        // Sensitivity 0 gives a threshold of 18 dB and sensitivity 1 gives 5 dB. Sharpness 0 gives
        // a ramp of 9 dB and sharpness 1 gives 3 dB.
        const float threshold = 18.0f - 13.0f * s.resonanceSensitivity;
        const float ramp = 9.0f - 6.0f * s.resonanceSharpness;
        const auto binHz = (float) (rate / fftSize);
        // For example, at a bin width of 46.875 Hz and sharpness 0, 550 / 46.875 ≈ 11.7 rounds to
        // 12 bins, within the clamp of 2 to 48.
        const int radius = std::clamp ((int) lroundf ((550.0f - 290.0f * s.resonanceSharpness) / binHz), 2, 48);

        const float lo = std::max (s.harshnessLowHz, 20.0f);
        // The low edge is at least 20 Hz and the high edge at least 200 Hz above it.
        const float hi = std::max (s.harshnessHighHz, lo + 200.0f);
        const float baseThreshold = 10.0f - 10.0f * s.harshnessSensitivity;
        const auto nyquist = (float) (rate * 0.5);
        const float referenceFloor = 0.75f * lo;

        // Sums are kept in double and narrowed to float only when the means are formed.
        double bandEnergy[RS::numBands] {}, bandWeight[RS::numBands] {}, referenceEnergy = 0.0, referenceWeight = 0.0;
        float maxReduction = 0.0f;
        // Bins 1 to numBins - 2 are processed, so the first and last bins pass through unchanged.
        const int last = numBins - 2;

        for (int i = 1; i <= last; ++i)
        {
            float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;

            // The neighbourhood is clipped to [1, last] and skips bin i itself. With fewer than
            // three neighbours the missing peaks stay 0.
            for (int k = std::max (i - radius, 1); k <= std::min (i + radius, last); ++k)
            {
                if (k == i)
                    continue;

                const float v = hypotf (bins[k].real(), bins[k].imag());

                if (v > p1)      { p3 = p2; p2 = p1; p1 = v; }
                else if (v > p2) { p3 = p2; p2 = v; }
                else if (v > p3) { p3 = v; }
            }

            const float mag = hypotf (bins[i].real(), bins[i].imag());
            // The fixed order of addition keeps the rounding identical to the optimised frame.
            const float reference = ((p1 + p2) + p3) / 3.0f;
            // For example, a magnitude ten times the reference is 20 dB, which with threshold 18
            // and ramp 9 gives (20 - 18) / 9 ≈ 0.222.
            const float target = clamp01 ((20.0f * log10f ((mag + 1e-9f) / (reference + 1e-9f)) - threshold) / ramp);
            const float previous = channel.detection[(size_t) i];
            // The attack coefficient applies while the target rises and the release coefficient
            // otherwise, in a one-pole blend with the previous frame.
            const float c = target > previous ? suppressor.attackCoeff : suppressor.releaseCoeff;
            channel.detection[(size_t) i] = (1.0f - c) * target + c * previous;
            const float resonance = channel.detection[(size_t) i] * s.resonanceAmount * s.resonanceMaxReductionDb;

            const auto hz = (float) ((double) i * rate / fftSize);
            const int b = RS::harshnessBandIndex (hz, lo, hi);
            const float w = RS::harshnessBandMembership (hz, lo, hi, nyquist);
            const double e = (double) mag * (double) mag;

            if (w > 0.0f)
            {
                bandEnergy[b] += (double) w * e;
                bandWeight[b] += (double) w;
            }

            // Reference energy takes each bin's weight outside the band, counting only bins at or
            // above the floor.
            if (w < 1.0f && hz >= referenceFloor)
            {
                referenceEnergy += (1.0 - (double) w) * e;
                referenceWeight += 1.0 - (double) w;
            }

            // The band reduction read here is the one from the previous frame, because the band
            // loop below runs only after all bins are done.
            const float harshness = w > 0.0f ? RS::harshnessFrequencyWeight (hz) * (w * channel.bandReductionDb[b]) : 0.0f;
            const float reduction = std::max (harshness, resonance);
            // A reduction of 100 dB or more zeroes the bin; otherwise the gain is 10^(-dB/20), so
            // 6 dB gives about 0.501.
            const float gain = reduction < 100.0f ? powf (10.0f, -reduction * 0.05f) : 0.0f;
            bins[i] = { bins[i].real() * gain, bins[i].imag() * gain };

            maxReduction = std::max (maxReduction, reduction);
        }

        channel.maxReductionDb = maxReduction;

        const float coeff = suppressor.bandEnergyCoeff;
        // A zero total weight yields a mean of 0 rather than a division by zero.
        const float referenceMean = referenceWeight > 0.0 ? (float) (referenceEnergy / referenceWeight) : 0.0f;
        channel.referenceEnergy = (1.0f - coeff) * referenceMean + coeff * channel.referenceEnergy;

        for (int b = 0; b < RS::numBands; ++b)
        {
            const float mean = bandWeight[b] > 0.0 ? (float) (bandEnergy[b] / bandWeight[b]) : 0.0f;
            channel.bandEnergy[b] = (1.0f - coeff) * mean + coeff * channel.bandEnergy[b];
            // The level is in dB relative to the reference; the 1e-12 terms keep it finite, giving
            // 0 dB when both energies are 0.
            const float level = 10.0f * log10f ((channel.bandEnergy[b] + 1e-12f) / (channel.referenceEnergy + 1e-12f));
            // The threshold drops 6 dB for each unit by which the frequency weight at the band
            // centre exceeds 1.
            const float bandThreshold = baseThreshold - 6.0f * (RS::harshnessFrequencyWeight (RS::harshnessBandCentre (b, lo, hi)) - 1.0f);
            // The target goes from 0 to 1 over the 6 dB above the threshold.
            const float bandTarget = clamp01 ((level - bandThreshold) / 6.0f);
            const float c = bandTarget > channel.bandDetection[b] ? suppressor.bandRiseCoeff : suppressor.bandFallCoeff;
            channel.bandDetection[b] = (1.0f - c) * bandTarget + c * channel.bandDetection[b];
            channel.bandReductionDb[b] = channel.bandDetection[b] * s.harshnessAmount * s.harshnessMaxReductionDb;
        }
    }
}
