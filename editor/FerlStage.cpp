/*
 * A component that draws the emblem, animates sparks from suppressor activity and lets the user
 * set the width by clicking or dragging. A 33 ms timer reads the processor's suppressor flag and
 * reduction meters, eases an activity level towards the reduction, spawns and ages particles on
 * the wing edges, and repaints only when something moves or the look has changed. paint derives
 * one PaintGeometry from the size and the width value. It draws the emblem directly, or through an
 * RGB frame cache keyed by Look and pixel scale once a backdrop is set, and then draws the sparks
 * on top. Presses and drags write the width slider inside one scoped drag notification, which
 * mouseUp ends.
 */
#include "editor/FerlStage.h"

#include "editor/EmblemGeometry.h"
#include "editor/Palette.h"
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // That is about 30 ticks a second. Each tick also takes 0.1 off every spark's life, so a spark
    // lasts about ten ticks, roughly a third of a second.
    constexpr int tickIntervalMs = 33;
    // A reduction of 18 dB or more drives activity towards 1; 9 dB targets 0.5.
    constexpr float fullActivityReductionDb = 18.0f;
    constexpr float degreesToRadians = 0.017453292f;

    // The two pivots mirror each other about x = 400 at the wing root; each wing is squeezed and
    // turned about its own pivot.
    const juce::Point<float> leftWingPivot { 394.0f, 185.0f };
    const juce::Point<float> rightWingPivot { 406.0f, 185.0f };

    // withAlpha with the proportion limited first: the same byte, without the
    // debug assertion for proportions outside 0..1.
    juce::Colour faded (juce::Colour colour, float alpha)
    {
        return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    }

    float rawValue (juce::AudioProcessorValueTreeState& parameters, const char* parameterID)
    {
        const auto* value = parameters.getRawParameterValue (parameterID);
        // A parameter that is not found reads as 0, which the spawn test treats as an amount that
        // is off.
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }

    // A copy of the cached picture is exact only when each of its pixels lands
    // on one device pixel: at a whole pixel scale. Anything else (0) paints directly.
    int wholePixelScale (const juce::Graphics& g)
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const float whole = std::round (scale);
        // For example, a scale of 2.0 gives 2, a scale of 1.5 gives 0, and a scale of 5.0 gives 0,
        // because only scales 1 to 4 are cached.
        return juce::exactlyEqual (scale, whole) && whole >= 1.0f && whole <= 4.0f ? (int) whole : 0;
    }
}

bool FerlStage::Look::operator== (const Look& other) const noexcept
{
    // The value is compared exactly, so any change of the width value, however small, makes the
    // cached frame stale.
    return width == other.width && height == other.height
        && juce::exactlyEqual (value, other.value) && adaptive == other.adaptive;
}

FerlStage::FerlStage()
{
    // The geometry is built once per component; each paint changes only the transforms applied to
    // it.
    leftWing = makeWingGeometry (false);
    rightWing = makeWingGeometry (true);
    body = makeBodyGeometry();

    // The stage takes clicks itself, and any children it has get none.
    setInterceptsMouseClicks (true, false);
    startTimer (tickIntervalMs);
}

FerlStage::~FerlStage() = default;

void FerlStage::setWidthSlider (juce::Slider* slider)
{
    // Destroying the held drag notification ends any drag that was open on the previous slider,
    // before the pointer moves to the new one.
    sliderDrag.reset();
    widthSlider = slider;
}

void FerlStage::setProcessor (VesperhazeAudioProcessor* newProcessor)
{
    processor = newProcessor;

    // Attaching a processor points the meters at its suppressor's per-channel reduction. A later
    // setReductionMeters call replaces them, and the editor benchmark relies on that order.
    if (processor != nullptr)
        reductionMeters = { &processor->suppressor.channels[0].currentMaxReductionDb,
                            &processor->suppressor.channels[1].currentMaxReductionDb };
    else
        reductionMeters = {};
}

void FerlStage::setReductionMeters (const std::atomic<float>* channel0, const std::atomic<float>* channel1)
{
    reductionMeters = { channel0, channel1 };
}

void FerlStage::setAdaptiveMode (bool isAdaptive)
{
    adaptiveMode = isAdaptive;
    repaint();
}

void FerlStage::setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop)
{
    backdrop = std::move (paintBackdrop);
    // With a backdrop the stage paints every pixel itself, so it is marked opaque. Resetting the
    // cache and setting the scale to 0 guarantees a rebuild, because wholePixelScale never returns
    // 0 on the cached path.
    setOpaque (backdrop != nullptr);
    frameCache = {};
    cachedPixelScale = 0;
    repaint();
}

//==============================================================================
FerlStage::PaintGeometry FerlStage::computePaintGeometry() const
{
    PaintGeometry geometry;

    // The 800 x 360 design space scaled to 90 % of the tighter dimension and centred.
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // For a 651 x 291 stage: min(291 / 360, 651 / 800) = 0.8083, so c = 0.7275. The design then
    // spans 582 x 261.9, with an offset of (34.5, 14.55).
    const float c = 0.9f * std::min (height / 360.0f, width / 800.0f);
    geometry.scale = c;
    geometry.offset = { width / 2.0f - (800.0f * c) / 2.0f, height / 2.0f - (360.0f * c) / 2.0f };
    geometry.fit = juce::AffineTransform::scale (c).translated (geometry.offset);

    const float v = widthValue();
    // Over values 0 to 1 the angle runs from -13 to 3 degrees, xScale from 0.22 to 1.05 and alpha
    // from 0.18 to 1.0; at 0.5 they are -5, 0.635 and 0.59.
    geometry.angle = v * 16.0f - 13.0f;
    geometry.xScale = v * 0.83f + 0.22f;
    geometry.alpha = v * 0.82f + 0.18f;

    // Squeeze about the pivot, turn about it, then fit.
    const auto makeWingTransform = [&fit = geometry.fit] (juce::Point<float> pivot, float angleDegrees, float scaleX)
    {
        // Moving the pivot to the origin first makes the squeeze and the turn act about the pivot.
        // The fit comes last, so both happen in design units.
        return juce::AffineTransform::translation (-pivot.x, -pivot.y)
                   .scaled (scaleX, 1.0f)
                   .rotated (angleDegrees * degreesToRadians)
                   .translated (pivot.x, pivot.y)
                   .followedBy (fit);
    };

    geometry.leftWingTransform = makeWingTransform (leftWingPivot, geometry.angle, geometry.xScale);
    // The right wing turns by the negated angle, so the two wings move as mirror images.
    geometry.rightWingTransform = makeWingTransform (rightWingPivot, -geometry.angle, geometry.xScale);
    return geometry;
}

// The width slider's value, or the middle without a slider.
float FerlStage::widthValue() const
{
    return widthSlider != nullptr ? (float) widthSlider->getValue() : 0.5f;
}

FerlStage::Look FerlStage::currentLook() const
{
    return { getWidth(), getHeight(), widthValue(), adaptiveMode };
}

void FerlStage::paint (juce::Graphics& g)
{
    const auto geometry = computePaintGeometry();
    const auto look = currentLook();
    // The timer compares this record against currentLook, to catch a width or size change that
    // arrived without a repaint.
    paintedLook = look;

    if (backdrop == nullptr)
    {
        paintEmblem (g, geometry);
    }
    else if (const int pixelScale = wholePixelScale (g); pixelScale > 0)
    {
        // The frame is redrawn only when the pixel scale or the look changes; otherwise each paint
        // is one image copy.
        if (pixelScale != cachedPixelScale || look != cachedLook)
            refreshFrameCache (look, geometry, pixelScale);

        // The cache is an opaque RGB image: the copy replaces what is under it pixel for pixel.
        if (pixelScale == 1)
            g.drawImageAt (frameCache, 0, 0);
        else
            g.drawImageTransformed (frameCache, juce::AffineTransform::scale (1.0f / (float) pixelScale));
    }
    else
    {
        // At a fractional or out-of-range scale, backdrop and emblem are painted every time, and
        // the cache is left as it is.
        paintBackdrop (g);
        paintEmblem (g, geometry);
    }

    // Sparks are drawn last on every path and never into the cache, so they can animate without
    // making the cache stale.
    drawParticles (g, geometry);
}

void FerlStage::paintBackdrop (juce::Graphics& g) const
{
    // The saved state undoes anything the backdrop changes in the context, such as the benchmark's
    // setOrigin, before the emblem is drawn.
    const juce::Graphics::ScopedSaveState state (g);
    backdrop (g);
}

// Draws the backdrop and the emblem into the cache as a paint of the whole
// stage at that pixel scale would draw them, origin on the stage's corner.
void FerlStage::refreshFrameCache (const Look& look, const PaintGeometry& geometry, int pixelScale)
{
    // For example, 651 x 291 at scale 2 needs a 1302 x 582 image; jmax gives a stage with no size
    // a 1 x 1 image.
    const int width = look.width * pixelScale;
    const int height = look.height * pixelScale;

    if (frameCache.getWidth() == width && frameCache.getHeight() == height)
        frameCache.clear (frameCache.getBounds());
    else
        frameCache = juce::Image (juce::Image::RGB, juce::jmax (width, 1), juce::jmax (height, 1), true);

    juce::Graphics g (frameCache);

    // Scaling the context lets the painters keep using component coordinates while filling every
    // device pixel of the larger image.
    if (pixelScale != 1)
        g.addTransform (juce::AffineTransform::scale ((float) pixelScale));

    paintBackdrop (g);
    paintEmblem (g, geometry);
    cachedLook = look;
    cachedPixelScale = pixelScale;
}

// The wings, the body and the head: everything but the sparks.
void FerlStage::paintEmblem (juce::Graphics& g, const PaintGeometry& geometry) const
{
    const float c = geometry.scale;

    drawWing (g, leftWing, geometry.leftWingTransform, geometry.alpha);
    drawWing (g, rightWing, geometry.rightWingTransform, geometry.alpha);

    // Body: shaded across its design-space width, 383 to 417.
    const float tx = geometry.offset.x;
    // The gradient is horizontal, since both y values are 0; at c = 0.7275 and tx = 34.5 it runs
    // from x ≈ 313.1 to 337.9.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff08090c), 383.0f * c + tx, 0.0f,
                                             juce::Colour (0xff2a2d35), 417.0f * c + tx, 0.0f, false));
    g.fillPath (body.outline, geometry.fit);

    g.setColour (juce::Colour (0xccaeb4bf));
    g.strokePath (body.detail, juce::PathStrokeType (1.1f), geometry.fit);
    g.setColour (juce::Colour (0xffd6d9df));
    g.strokePath (body.outline, juce::PathStrokeType (1.4f), geometry.fit);

    // Head: a violet glow under a light dot.
    auto headX = body.headCentre.x;
    auto headY = body.headCentre.y;
    // The head goes through the fit only, not through a wing transform, so it stays fixed. At c =
    // 0.7275 the radius is 2.91, the glow about 9.9 across and the dot 5.82.
    geometry.fit.transformPoint (headX, headY);
    const float r = c * body.headRadius;

    const float glowDiameter = 3.4f * r;
    g.setColour (Palette::accentViolet.withAlpha ((juce::uint8) 0x59));
    g.fillEllipse (headX - glowDiameter / 2.0f, headY - glowDiameter / 2.0f, glowDiameter, glowDiameter);

    const float dotDiameter = 2.0f * r;
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillEllipse (headX - dotDiameter / 2.0f, headY - dotDiameter / 2.0f, dotDiameter, dotDiameter);
}

void FerlStage::drawWing (juce::Graphics& g, const WingGeometry& wing, const juce::AffineTransform& transform, float alpha) const
{
    // Membrane: darker and more opaque towards the left of its on-screen box.
    const auto box = wing.membrane.getBounds().transformedBy (transform);
    juce::ColourGradient membraneFill (juce::Colour (0x8c372353), box.getRight(), box.getCentreY(),
                                       juce::Colour (0xe608090d), box.getX(), box.getCentreY(), false);
    // This stop lies 42 % of the way from the right edge to the left.
    membraneFill.addColour (0.42, juce::Colour (0xd615121e));
    g.setGradientFill (membraneFill);
    g.fillPath (wing.membrane, transform);

    // Edges, stroked in screen space so the glow keeps its width however the wing is squeezed.
    juce::Path edges (wing.edges);
    // Because the path is transformed before stroking, the 5 and 1.6 stroke widths are in
    // component pixels.
    edges.applyTransform (transform);
    g.setColour (faded (Palette::accentViolet, alpha * 0.5f));
    g.strokePath (edges, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (faded (Palette::accentVioletLight, alpha));
    g.strokePath (edges, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colour (0x8fccc6da));
    g.strokePath (wing.veins, juce::PathStrokeType (1.0f), transform);
    g.setColour (juce::Colour (0x40ccc6da));
    g.strokePath (wing.fineVeins, juce::PathStrokeType (1.0f), transform);

    // Traces: dashed, faint unless the adaptive widener is selected.
    juce::Path traces (wing.traces);
    traces.applyTransform (transform);
    juce::Path dashedTraces;
    const float dashLengths[] { 3.0f, 10.0f };
    // The path is already in component space, so the 3-on, 10-off dash pattern does not shrink
    // with the wing's squeeze.
    juce::PathStrokeType (1.25f).createDashedStroke (dashedTraces, traces, dashLengths, 2, juce::AffineTransform(), 1.0f);

    // In adaptive mode the traces follow the width alpha, so 0.59 gives about 0.31; otherwise they
    // stay at 0.1.
    const float traceAlpha = adaptiveMode ? juce::jlimit (0.0f, 1.0f, alpha * 0.52f) : 0.1f;
    g.setColour (Palette::accentCyanLight.withAlpha (traceAlpha));
    g.fillPath (dashedTraces);
}

void FerlStage::drawParticles (juce::Graphics& g, const PaintGeometry& geometry) const
{
    const float c = geometry.scale;

    for (const auto& particle : particles)
    {
        // Sparks are stored in wing design coordinates, so they move with their wing as it turns
        // and squeezes.
        const auto& transform = particle.rightWing ? geometry.rightWingTransform : geometry.leftWingTransform;
        auto x = particle.x;
        auto y = particle.y;
        transform.transformPoint (x, y);

        const auto base = particle.harshness ? Palette::accentVioletLight : Palette::accentCyanLight;
        // At life 1 the core radius is 2.75c, and at 0.1 it is 1.175c; the halo is twice the
        // core's radius at 35 % of its opacity.
        const float coreRadius = (particle.life * 3.5f + 2.0f) * c * 0.5f;
        const float haloRadius = 2.0f * coreRadius;

        g.setColour (faded (base, particle.life));
        g.fillEllipse (x - coreRadius, y - coreRadius, 2.0f * coreRadius, 2.0f * coreRadius);
        g.setColour (faded (base, particle.life * 0.35f));
        g.fillEllipse (x - haloRadius, y - haloRadius, 2.0f * haloRadius, 2.0f * haloRadius);
    }
}

//==============================================================================
float FerlStage::largestReductionDb() const
{
    const auto read = [] (const std::atomic<float>* meter)
    {
        return meter != nullptr ? meter->load (std::memory_order_relaxed) : 0.0f;
    };

    // The louder channel decides; a meter that is not set counts as 0 dB.
    return std::max (read (reductionMeters[0]), read (reductionMeters[1]));
}

void FerlStage::timerCallback()
{
    if (processor != nullptr)
    {
        const bool suppressing = processor->suppressorActive.load (std::memory_order_relaxed);
        const float reductionDb = suppressing ? largestReductionDb() : 0.0f;
        const float target = juce::jlimit (0.0f, 1.0f, reductionDb / fullActivityReductionDb);
        // Each tick closes a quarter of the gap: rising from 0 towards 1, activity reads 0.25,
        // 0.4375, 0.578. An inactive suppressor targets 0, so activity decays the same way.
        activity = (target - activity) * 0.25f + activity;

        const float resonanceAmount = rawValue (processor->parameters, ParameterIDs::resonanceAmount);
        const float harshnessAmount = rawValue (processor->parameters, ParameterIDs::harshnessAmount);

        // No number is drawn for an amount that is off.
        if (activity > 0.02f)
        {
            // Each kind spawns with probability activity / 2 per tick; at full activity that is
            // about 15 sparks a second of each kind.
            if (resonanceAmount > 0.001f && activity * 0.5f > random.nextFloat())
                spawnParticle (false);

            if (harshnessAmount > 0.001f && activity * 0.5f > random.nextFloat())
                spawnParticle (true);
        }

        // Ageing comes after spawning, so a new spark is first drawn at life 0.9.
        for (auto& particle : particles)
            particle.life -= 0.1f;

        particles.erase (std::remove_if (particles.begin(), particles.end(),
                                         [] (const Particle& particle) { return particle.life <= 0.0f; }),
                         particles.end());
    }

    // Nothing moves while no spark lives: an idle tick paints nothing. The
    // look check catches a width change that came without a repaint.
    if (! particles.empty() || sparksShown || currentLook() != paintedLook)
        repaint();

    // Remembering that sparks were shown lets the tick after the last spark dies repaint once
    // more, which erases it.
    sparksShown = ! particles.empty();
}

void FerlStage::spawnParticle (bool harshness)
{
    const bool right = random.nextBool();
    const auto& points = right ? rightWing.edgePoints : leftWing.edgePoints;

    if (points.empty())
        return;

    // A spark starts at an edge vertex of a randomly chosen wing, jittered by up to 8 design units
    // on each axis in wing space.
    const auto point = points[(size_t) random.nextInt ((int) points.size())];
    const float y = point.y + (random.nextFloat() * 16.0f - 8.0f);
    const float x = point.x + (random.nextFloat() * 16.0f - 8.0f);
    particles.push_back ({ x, y, 1.0f, right, harshness });
}

//==============================================================================
float FerlStage::valueFromX (const juce::MouseEvent& event) const
{
    // The outer 8 % on either side map to the ends.
    const auto width = (float) getWidth();
    // For a 651-pixel stage the margin is 52.08 and the usable width 546.84. A press at x = 325
    // gives (325 - 52.08) / 546.84 ≈ 0.499; x below 52 gives 0, and x beyond about 599 gives 1.
    const float margin = 0.08f * width;
    // The floor of 1 keeps the divisor positive on a stage narrower than its two margins.
    const float usable = std::max (width - (margin + margin), 1.0f);
    const float distance = (float) event.x - margin;
    return distance < 0.0f ? 0.0f : std::min (usable, distance) / usable;
}

void FerlStage::mouseDown (const juce::MouseEvent& event)
{
    dragWidthTo (event);
}

void FerlStage::mouseDrag (const juce::MouseEvent& event)
{
    dragWidthTo (event);
}

void FerlStage::dragWidthTo (const juce::MouseEvent& event)
{
    if (widthSlider == nullptr)
        return;

    // The first press of a gesture opens a drag notification that lasts until mouseUp, so the
    // press and all its drags fall inside one drag of the slider.
    if (! sliderDrag.has_value())
        sliderDrag.emplace (*widthSlider);

    // Synchronous notification means the slider's listeners have seen the value before this
    // returns.
    widthSlider->setValue (valueFromX (event), juce::sendNotificationSync);
}

void FerlStage::mouseUp (const juce::MouseEvent&)
{
    sliderDrag.reset();
}

void FerlStage::mouseDoubleClick (const juce::MouseEvent&)
{
    if (widthSlider == nullptr)
        return;

    // JUCE calls this between the second press and its release, inside that
    // press's drag; a call outside a press brackets itself.
    std::optional<juce::Slider::ScopedDragNotification> ownDrag;
    // A double-click returns the width to 0.5, the same value widthValue uses when there is no
    // slider.
    if (! sliderDrag.has_value())
        ownDrag.emplace (*widthSlider);

    widthSlider->setValue (0.5, juce::sendNotificationSync);
}
