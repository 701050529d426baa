#include "engine/tone/ResonanceSuppressor.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int liveOrder = 10;
    constexpr int liveHop = 256;
    constexpr double bandEnergyMs = 250.0;
    constexpr double bandRiseMs = 400.0;
    constexpr double bandFallMs = 700.0;

    float lowerRampHz (float lowHz) noexcept { return std::max (0.2f * lowHz, 1.0f); }

    float upperRampHz (float highHz, float nyquistHz) noexcept
    {
        return std::max (std::min (0.3f * std::max (nyquistHz - highHz, 0.0f), 0.2f * highHz), 1.0f);
    }

    int bandIndex (float hz, float lowHz, float highHz, float logSpan) noexcept
    {
        const float clipped = hz < lowHz ? lowHz : std::min (highHz, hz);
        const float position = logf (clipped / lowHz) / logSpan * 6.0f;

        // Truncation toward zero, then limited to the six bands.
        if (position >= 5.0f)
            return 5;

        return position > 0.0f ? (int) position : 0;
    }

    float membership (float hz, float lowHz, float highHz, float lowerRamp, float upperRamp) noexcept
    {
        const float lower = clamp01 ((hz - (lowHz - lowerRamp)) / (lowerRamp + lowerRamp));
        const float upper = clamp01 (((upperRamp + highHz) - hz) / (upperRamp + upperRamp));
        return std::min (upper, lower);
    }

    // Keeps the three largest values seen, p1 >= p2 >= p3; equal values take
    // separate slots, and a value that is not above p3 (zero, negative, NaN)
    // changes nothing. Written as a three-stage exchange without branches: a
    // value entering at one slot pushes that slot's value on to the next, which
    // leaves the same three values as testing p1, then p2, then p3 in turn.
    struct StrongestThree
    {
        float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;

        void add (float v) noexcept
        {
            const float down1 = v > p1 ? p1 : v;
            p1 = v > p1 ? v : p1;
            const float down2 = down1 > p2 ? p2 : down1;
            p2 = down1 > p2 ? down1 : p2;
            p3 = down2 > p3 ? down2 : p3;
        }

        // The same, skipping the exchange for a value that changes nothing:
        // cheaper where most values stay below the third, as in the sliding
        // updates, while full scans run the exchange without a branch.
        void addIfAbove (float v) noexcept
        {
            if (v > p3)
                add (v);
        }

        // Whether removing v from the set could change the three values: only
        // a positive value at or above the third can occupy a slot.
        bool mayHold (float v) const noexcept { return v > 0.0f && v >= p3; }
    };
}

float smoothMap (float x, float x0, float x1, float y0, float y1) noexcept
{
    const float span = y1 - y0;
    return y0 + smoothStep (x0, x1, x) * span;
}

void ResonanceSuppressor::prepare (double newSampleRate, bool studio)
{
    sampleRate = newSampleRate;

    const int order = liveOrder + (studio ? 1 : 0);
    const int hop = liveHop * (studio ? 2 : 1);

    for (auto& channel : channels)
    {
        channel.engine.prepare (order, hop);
        channel.detection.assign ((size_t) channel.engine.numBins, 0.0f);
    }

    const auto numBins = (size_t) channels[0].engine.numBins;
    magnitudes.assign (numBins, 0.0f);
    binTables.hz.assign (numBins, 0.0f);
    binTables.weight.assign (numBins, 0.0f);
    binTables.membership.assign (numBins, 0.0f);
    binTables.band.assign (numBins, 0);
    binTables.fftSize = 0;
    binTables.bandsValid = false;

    hopMs = (double) hop * 1000.0 / sampleRate;
    bandEnergyCoeff = (float) std::exp (-hopMs / bandEnergyMs);
    bandRiseCoeff = (float) std::exp (-hopMs / bandRiseMs);
    bandFallCoeff = (float) std::exp (-hopMs / bandFallMs);
    updateResonanceCoefficients();

    reset();
}

void ResonanceSuppressor::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.engine.reset();
        std::fill (channel.detection.begin(), channel.detection.end(), 0.0f);
        channel.currentMaxReductionDb.store (0.0f, std::memory_order_relaxed);
        std::fill (std::begin (channel.bandEnergy), std::end (channel.bandEnergy), 0.0f);
        std::fill (std::begin (channel.bandDetection), std::end (channel.bandDetection), 0.0f);
        std::fill (std::begin (channel.bandReductionDb), std::end (channel.bandReductionDb), 0.0f);
        channel.referenceEnergy = 0.0f;
    }
}

void ResonanceSuppressor::setSettings (const SuppressorSettings& newSettings) noexcept
{
    settings = newSettings;
    updateResonanceCoefficients();
}

void ResonanceSuppressor::updateResonanceCoefficients() noexcept
{
    // Times below 1 ms act as 1 ms.
    attackCoeff = (float) std::exp (-hopMs / (double) std::max (settings.resonanceAttackMs, 1.0f));
    releaseCoeff = (float) std::exp (-hopMs / (double) std::max (settings.resonanceReleaseMs, 1.0f));
}

void ResonanceSuppressor::processChannels (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    if (! (settings.resonanceAmount > 0.0f) && ! (settings.harshnessAmount > 0.0f))
        return;

    const int numSamples = buffer.getNumSamples();

    auto* first = buffer.getWritePointer (0);
    channels[0].engine.process (first, first, numSamples, [this] (std::complex<float>* bins, int numBins)
    {
        processFrame (channels[0], bins, numBins);
    });

    if (numChannels > 1)
    {
        auto* second = buffer.getWritePointer (1);
        channels[1].engine.process (second, second, numSamples, [this] (std::complex<float>* bins, int numBins)
        {
            processFrame (channels[1], bins, numBins);
        });
    }
}

void ResonanceSuppressor::processFrame (SuppressorChannel& channel, std::complex<float>* bins, int numBins) noexcept
{
    jassert (numBins <= (int) magnitudes.size() && numBins <= (int) channel.detection.size());

    const float thresholdDb = 18.0f - 13.0f * settings.resonanceSensitivity;
    const float rampDb = 9.0f - 6.0f * settings.resonanceSharpness;
    const auto fftSize = (double) channel.engine.fftSize;
    const auto binHz = (float) (sampleRate / fftSize);
    const int radius = neighbourhoodRadius (settings.resonanceSharpness, binHz);
    const auto harshness = makeHarshnessFrame (settings, sampleRate);

    HarshnessSums sums;
    float maxReductionDb = 0.0f;

    // DC and Nyquist are never changed and never serve as neighbours.
    const int lastBin = numBins - 2;
    float* magnitude = magnitudes.data();
    float* detection = channel.detection.data();

    for (int k = 1; k <= lastBin; ++k)
        magnitude[k] = hypotf (bins[k].real(), bins[k].imag());

    updateBinTables (channel.engine.fftSize, numBins, harshness);

    // The three strongest neighbours of bin i, scanned in full.
    auto scanNeighbours = [magnitude, radius, lastBin] (int i) noexcept
    {
        StrongestThree strongest;

        for (int k = std::max (i - radius, 1); k < i; ++k)
            strongest.add (magnitude[k]);

        for (int k = i + 1, end = std::min (i + radius, lastBin); k <= end; ++k)
            strongest.add (magnitude[k]);

        return strongest;
    };

    StrongestThree strongest;

    // Ascending and in place: neighbours below a bin enter with the gain this
    // frame already gave them, neighbours above with their incoming magnitude.
    // Each magnitude keeps one value while it lies on either side of the
    // centre, so the neighbourhood slides: from bin i - 1 to bin i, bin
    // i - 1 - radius leaves below and bin i leaves above; bin i - 1 (with its
    // new gain) enters below and bin i + radius above. The three strongest
    // values of a multiset do not depend on the order they are added in, so
    // the sliding set equals a full scan; it is rescanned only when a leaving
    // value may have held one of the three slots.
    for (int i = 1; i <= lastBin; ++i)
    {
        if (i == 1 || strongest.mayHold (magnitude[i]) || (i - 1 - radius >= 1 && strongest.mayHold (magnitude[i - 1 - radius])))
        {
            strongest = scanNeighbours (i);
        }
        else
        {
            strongest.addIfAbove (magnitude[i - 1]);

            if (i + radius <= lastBin)
                strongest.addIfAbove (magnitude[i + radius]);
        }

        const float mag = magnitude[i];
        const float reference = ((strongest.p1 + strongest.p2) + strongest.p3) / 3.0f;
        const float aboveDb = 20.0f * log10f ((mag + 1e-9f) / (reference + 1e-9f));
        const float target = clamp01 ((aboveDb - thresholdDb) / rampDb);

        const float previous = detection[i];
        const float c = target > previous ? attackCoeff : releaseCoeff;
        detection[i] = (1.0f - c) * target + c * previous;

        const float resonanceDb = detection[i] * settings.resonanceAmount * settings.resonanceMaxReductionDb;
        const float harshnessDb = harshnessBinReduction (channel, harshness, binTables, i, mag, sums);
        const float reductionDb = std::max (harshnessDb, resonanceDb);

        // A reduction of 0 dB is a gain of exactly 1: the bin stays as it is.
        if (! juce::exactlyEqual (reductionDb, 0.0f))
        {
            const float gain = reductionDb < 100.0f ? powf (10.0f, -reductionDb * 0.05f) : 0.0f;
            bins[i] = { bins[i].real() * gain, bins[i].imag() * gain };
            magnitude[i] = hypotf (bins[i].real(), bins[i].imag());
        }

        if (reductionDb > maxReductionDb)
            maxReductionDb = reductionDb;
    }

    channel.currentMaxReductionDb.store (maxReductionDb, std::memory_order_relaxed);
    updateHarshnessBands (channel, harshness, sums);
}

void ResonanceSuppressor::updateBinTables (int fftSize, int numBins, const HarshnessFrame& frame) noexcept
{
    auto& t = binTables;
    const int count = std::min (numBins, (int) t.hz.size());

    if (fftSize != t.fftSize)
    {
        for (int i = 0; i < count; ++i)
        {
            t.hz[(size_t) i] = (float) ((double) i * sampleRate / (double) fftSize);
            t.weight[(size_t) i] = harshnessFrequencyWeight (t.hz[(size_t) i]);
        }

        t.fftSize = fftSize;
        t.bandsValid = false;
    }

    // A NaN edge never counts as unchanged.
    const bool sameRange = juce::exactlyEqual (t.lowHz, frame.lowHz) && juce::exactlyEqual (t.highHz, frame.highHz)
                        && juce::exactlyEqual (t.lowerRampHz, frame.lowerRampHz)
                        && juce::exactlyEqual (t.upperRampHz, frame.upperRampHz);

    if (t.bandsValid && sameRange)
        return;

    for (int i = 0; i < count; ++i)
    {
        const float hz = t.hz[(size_t) i];
        t.band[(size_t) i] = bandIndex (hz, frame.lowHz, frame.highHz, frame.logSpan);
        t.membership[(size_t) i] = membership (hz, frame.lowHz, frame.highHz, frame.lowerRampHz, frame.upperRampHz);
    }

    t.lowHz = frame.lowHz;
    t.highHz = frame.highHz;
    t.lowerRampHz = frame.lowerRampHz;
    t.upperRampHz = frame.upperRampHz;
    t.bandsValid = true;
}

float ResonanceSuppressor::harshnessBinReduction (const SuppressorChannel& channel, const HarshnessFrame& frame,
                                                  const BinTables& tables, int bin, float magnitude,
                                                  HarshnessSums& sums) noexcept
{
    const auto i = (size_t) bin;
    const int band = tables.band[i];
    const float w = tables.membership[i];
    const double energy = (double) magnitude * (double) magnitude;

    if (w > 0.0f)
    {
        sums.bandEnergy[band] += (double) w * energy;
        sums.bandWeight[band] += (double) w;
    }

    if (w < 1.0f && tables.hz[i] >= frame.referenceFloorHz)
    {
        const double outside = 1.0 - (double) w;
        sums.referenceEnergy += outside * energy;
        sums.referenceWeight += outside;
    }

    return w > 0.0f ? tables.weight[i] * (w * channel.bandReductionDb[band]) : 0.0f;
}

void ResonanceSuppressor::updateHarshnessBands (SuppressorChannel& channel, const HarshnessFrame& frame,
                                                const HarshnessSums& sums) const noexcept
{
    const float referenceMean = sums.referenceWeight > 0.0
                                    ? (float) (sums.referenceEnergy / sums.referenceWeight)
                                    : 0.0f;
    channel.referenceEnergy = (1.0f - bandEnergyCoeff) * referenceMean + bandEnergyCoeff * channel.referenceEnergy;

    for (int b = 0; b < numBands; ++b)
    {
        const float bandMean = sums.bandWeight[b] > 0.0
                                   ? (float) (sums.bandEnergy[b] / sums.bandWeight[b])
                                   : 0.0f;
        channel.bandEnergy[b] = (1.0f - bandEnergyCoeff) * bandMean + bandEnergyCoeff * channel.bandEnergy[b];

        const float levelDb = 10.0f * log10f ((channel.bandEnergy[b] + 1e-12f) / (channel.referenceEnergy + 1e-12f));
        const float centreWeight = harshnessFrequencyWeight (harshnessBandCentre (b, frame.lowHz, frame.highHz));
        const float thresholdDb = frame.baseThresholdDb - 6.0f * (centreWeight - 1.0f);
        const float target = clamp01 ((levelDb - thresholdDb) / 6.0f);

        const float c = target > channel.bandDetection[b] ? bandRiseCoeff : bandFallCoeff;
        channel.bandDetection[b] = (1.0f - c) * target + c * channel.bandDetection[b];
        channel.bandReductionDb[b] = channel.bandDetection[b] * settings.harshnessAmount * settings.harshnessMaxReductionDb;
    }
}

float ResonanceSuppressor::harshnessFrequencyWeight (float hz) noexcept
{
    if (hz < 2400.0f)
        return smoothMap (hz, 700.0f, 2400.0f, 0.7f, 2.0f);

    if (hz <= 3600.0f)
        return 2.0f;

    if (hz < 8000.0f)
        return smoothMap (hz, 3600.0f, 8000.0f, 2.0f, 0.8f);

    if (hz < 16000.0f)
        return smoothMap (hz, 8000.0f, 16000.0f, 0.8f, 2.2f);

    return 2.2f;
}

int ResonanceSuppressor::harshnessBandIndex (float hz, float lowHz, float highHz) noexcept
{
    return bandIndex (hz, lowHz, highHz, logf (highHz / lowHz));
}

float ResonanceSuppressor::harshnessBandMembership (float hz, float lowHz, float highHz, float nyquistHz) noexcept
{
    return membership (hz, lowHz, highHz, lowerRampHz (lowHz), upperRampHz (highHz, nyquistHz));
}

float ResonanceSuppressor::harshnessBandCentre (int band, float lowHz, float highHz) noexcept
{
    return powf (highHz / lowHz, ((float) band + 0.5f) / 6.0f) * lowHz;
}

int ResonanceSuppressor::neighbourhoodRadius (float sharpness, float binHz) noexcept
{
    const float bins = (550.0f - 290.0f * sharpness) / binHz;

    // lroundf (bins) limited to 2..48, decided before rounding so that huge or
    // undefined values cannot reach the conversion.
    if (bins >= 48.5f)
        return 48;

    if (! (bins >= 2.5f))
        return 2;

    return (int) lroundf (bins);
}

ResonanceSuppressor::HarshnessFrame ResonanceSuppressor::makeHarshnessFrame (const SuppressorSettings& s,
                                                                             double rate) noexcept
{
    HarshnessFrame frame;
    frame.lowHz = std::max (s.harshnessLowHz, 20.0f);
    frame.highHz = std::max (s.harshnessHighHz, frame.lowHz + 200.0f);
    frame.baseThresholdDb = 10.0f - 10.0f * s.harshnessSensitivity;
    frame.logSpan = logf (frame.highHz / frame.lowHz);
    frame.lowerRampHz = lowerRampHz (frame.lowHz);
    frame.nyquistHz = (float) (rate * 0.5);
    frame.upperRampHz = upperRampHz (frame.highHz, frame.nyquistHz);
    frame.referenceFloorHz = 0.75f * frame.lowHz;
    return frame;
}
