/*
 * Checks a component that draws a winged emblem from a width slider, follows an audio processor's
 * suppression reduction and spawns fading sparks on a timer. A test-access struct reaches the
 * stage's private fields, so each test can seed its random generator, call the timer callback by
 * hand and read the paint geometry without waiting for real timers. A fixture holds a real
 * processor, two atomic reduction meters and the stage. A tick does more than repaint only after a
 * processor is set. Paint checks render into off-screen images and compare pixels against expected
 * colours, against a reference stage, or between two renders to find the area that changed.
 */
#include "editor/FerlStage.h"

#include "editor/Palette.h"
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"
#include "tests/helpers/ImageCompare.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>

// Reaches the stage's private state so the tests can seed its random numbers,
// drive its timer directly and read what a paint computes.
struct FerlStageTestAccess
{
    // Each accessor returns a reference where a test writes the state, so assigning through
    // activity or particles changes the stage itself.
    static float& activity (FerlStage& stage) { return stage.activity; }
    static std::vector<Particle>& particles (FerlStage& stage) { return stage.particles; }
    static juce::Random& random (FerlStage& stage) { return stage.random; }
    // True picks the right wing and false the left; the spawn test predicts spark positions from
    // these edge points.
    static const WingGeometry& wing (const FerlStage& stage, bool right) { return right ? stage.rightWing : stage.leftWing; }
    // Geometry is computed without painting, so tests can check scale, fit and wing transforms for
    // any size or slider value.
    static auto paintGeometry (const FerlStage& stage) { return stage.computePaintGeometry(); }
    static float valueFromX (const FerlStage& stage, const juce::MouseEvent& e) { return stage.valueFromX (e); }
    static void spawnParticle (FerlStage& stage, bool harshness) { stage.spawnParticle (harshness); }
};

using Access = FerlStageTestAccess;

namespace
{
    // Builds a synthetic event at (x, 10) on the stage, with the down position and time equal to
    // the current ones and no drag; clicks sets the click count, so 2 marks the second press of a
    // double-click.
    juce::MouseEvent mouseEventAt (juce::Component& component, int x, int clicks = 1)
    {
        const juce::Point<float> position ((float) x, 10.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                                 clicks, false);
    }

    // Clears a fresh ARGB image of the stage's size, fills it with the background and paints once
    // with no transform; the default transparent background leaves only what the stage draws.
    juce::Image render (FerlStage& stage, juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, stage.getWidth(), stage.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        stage.paint (g);
        return image;
    }

    // Bounding box of the pixels that differ between two images of one size.
    juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
    {
        // Starts empty and grows by union with each differing pixel, so identical images give an
        // empty rectangle. Both images must share a size, since only a's dimensions are walked.
        juce::Rectangle<int> area;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }

    // A reduction whose target is exactly t, so that activity t stays put.
    float reductionForTarget (float t)
    {
        // The stage's target is reduction / 18 (18 dB gives full activity). t * 18 may not divide
        // back to exactly t in float, so up to eight one-ulp nudges toward the short side make
        // reduction / 18 equal t bit for bit. The quarter-step approach then leaves activity
        // exactly where it is.
        float reduction = t * 18.0f;
        for (int step = 0; step < 8 && ! juce::exactlyEqual (reduction / 18.0f, t); ++step)
            reduction = std::nextafter (reduction, reduction / 18.0f < t ? 100.0f : 0.0f);
        return reduction;
    }

    class FerlStageTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // 651 x 291 is the size the backdrop test calls the editor's; the fixed seed makes
            // each test's particle draws repeat from run to run.
            stage.setBounds (0, 0, 651, 291);
            Access::random (stage).setSeed (20240611);
        }

        // Tone protection engaged with the given per-channel reductions.
        void setSuppression (bool active, float channel0Db, float channel1Db)
        {
            // The meters become the stage's readings only after connectProcessor passes them to
            // setReductionMeters.
            processor.suppressorActive.store (active);
            meters[0].store (channel0Db);
            meters[1].store (channel1Db);
        }

        void connectProcessor()
        {
            stage.setProcessor (&processor);
            stage.setReductionMeters (&meters[0], &meters[1]);
        }

        void setAmounts (float resonance, float harshness)
        {
            // setValueNotifyingHost takes a normalised value, so the plain amounts are converted
            // with convertTo0to1 first.
            for (auto [id, value] : { std::pair { ParameterIDs::resonanceAmount, resonance },
                                      std::pair { ParameterIDs::harshnessAmount, harshness } })
            {
                auto* parameter = processor.parameters.getParameter (id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
        }

        // Declared before the stage, so the processor and meters it points at are destroyed after
        // it.
        VesperhazeAudioProcessor processor;
        std::atomic<float> meters[2] { { 0.0f }, { 0.0f } };
        FerlStage stage;
    };
}

//==============================================================================
TEST_F (FerlStageTest, FitsTheDesignSpaceCentredAtNinetyPercent)
{
    // The expected values follow an 800 x 360 design space scaled by 0.9 of the smaller fit and
    // centred. At 651 x 291, min(651/800, 291/360) = 0.8083, times 0.9 gives 0.7275, and the
    // offsets are (651 - 582) / 2 = 34.5 and (291 - 261.9) / 2 = 14.55. At 1600 wide, x is (1600 -
    // 720) / 2 = 440.
    struct Case { int width, height; float scale, x, y; };
    const Case cases[] {
        { 800, 360, 0.9f, 40.0f, 18.0f },
        { 1600, 360, 0.9f, 440.0f, 18.0f },
        { 651, 291, 0.7275f, 34.5f, 14.55f },
    };

    for (const auto& c : cases)
    {
        stage.setSize (c.width, c.height);
        const auto geometry = Access::paintGeometry (stage);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_FLOAT_EQ (geometry.scale, c.scale);
        EXPECT_FLOAT_EQ (geometry.fit.mat00, c.scale);
        EXPECT_FLOAT_EQ (geometry.fit.mat11, c.scale);
        EXPECT_FLOAT_EQ (geometry.fit.mat02, c.x);
        EXPECT_FLOAT_EQ (geometry.fit.mat12, c.y);
        // The fit is only scale and translate, so the off-diagonal terms must be exactly zero.
        EXPECT_EQ (geometry.fit.mat01, 0.0f);
        EXPECT_EQ (geometry.fit.mat10, 0.0f);
    }
}

TEST_F (FerlStageTest, WidthValueSetsAngleSqueezeAndBrightness)
{
    // All three fields are linear in the slider value v: angle -13 + 16v, xScale 0.22 + 0.83v,
    // alpha 0.18 + 0.82v. So 0.5 gives -5, 0.635 and 0.59.
    struct Case { double value; float angle, xScale, alpha; };
    const Case cases[] {
        { 0.0, -13.0f, 0.22f, 0.18f },
        { 0.5, -5.0f, 0.635f, 0.59f },
        { 1.0, 3.0f, 1.05f, 1.0f },
    };

    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    stage.setWidthSlider (&slider);

    for (const auto& c : cases)
    {
        slider.setValue (c.value);
        const auto geometry = Access::paintGeometry (stage);
        SCOPED_TRACE (c.value);
        EXPECT_FLOAT_EQ (geometry.angle, c.angle);
        EXPECT_FLOAT_EQ (geometry.xScale, c.xScale);
        EXPECT_FLOAT_EQ (geometry.alpha, c.alpha);
    }
}

TEST_F (FerlStageTest, WithoutSliderDrawsAsForTheMiddleValue)
{
    // With no slider set, the geometry matches value 0.5 of the linear mapping above.
    const auto geometry = Access::paintGeometry (stage);
    EXPECT_FLOAT_EQ (geometry.angle, -5.0f);
    EXPECT_FLOAT_EQ (geometry.xScale, 0.635f);
    EXPECT_FLOAT_EQ (geometry.alpha, 0.59f);
}

TEST_F (FerlStageTest, WingsTurnAndSqueezeAboutTheirPivots)
{
    // A point 100 units outboard of each pivot, at the pivot's height, lands
    // at 100 * xScale * c from the pivot's image, turned down for negative
    // angles on both wings (mirror images), up for positive.
    struct Case { double value; float angleDegrees, xScale; };
    // At 0.8125, -13 + 16v reaches 0 degrees, so the wing is only squeezed: 0.22 + 0.83 x 0.8125 =
    // 0.894375.
    const Case cases[] { { 0.0, -13.0f, 0.22f }, { 0.8125, 0.0f, 0.894375f }, { 1.0, 3.0f, 1.05f } };

    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    stage.setWidthSlider (&slider);

    for (const auto& c : cases)
    {
        slider.setValue (c.value);
        const auto geometry = Access::paintGeometry (stage);
        const float scale = geometry.scale;
        const double radians = c.angleDegrees * juce::MathConstants<double>::pi / 180.0;
        // Squeeze and fit scale multiply, so the expected pivot-to-tip distance is 100 units times
        // both.
        const double reach = 100.0 * c.xScale * scale;

        struct Side { juce::AffineTransform transform; juce::Point<float> pivot; float outboard; };
        for (const auto& side : { Side { geometry.leftWingTransform, { 394.0f, 185.0f }, -1.0f },
                                  Side { geometry.rightWingTransform, { 406.0f, 185.0f }, 1.0f } })
        {
            SCOPED_TRACE (juce::String (c.value) + (side.outboard < 0 ? " left" : " right"));
            // The pivot must land exactly where the fit alone puts it, which shows that the turn
            // and squeeze happen about the pivot before the fit.
            const auto pivot = side.pivot.transformedBy (side.transform);
            EXPECT_NEAR (pivot.x, side.pivot.transformedBy (geometry.fit).x, 1.0e-3);
            EXPECT_NEAR (pivot.y, side.pivot.transformedBy (geometry.fit).y, 1.0e-3);

            // outboard is -1 for the left wing, so the probe moves away from the body on both
            // sides and the expected x offset flips sign with it.
            const auto tip = side.pivot.translated (100.0f * side.outboard, 0.0f).transformedBy (side.transform);
            EXPECT_NEAR (tip.x - pivot.x, side.outboard * reach * std::cos (radians), 1.0e-3);
            EXPECT_NEAR (tip.y - pivot.y, -reach * std::sin (radians), 1.0e-3);
        }
    }
}

//==============================================================================
TEST_F (FerlStageTest, ActivityFollowsItsTargetByAQuarterPerTick)
{
    // Without a processor the timer leaves activity alone, as the test without a processor shows.
    connectProcessor();
    setSuppression (true, 18.0f, 0.0f);

    // 18 dB gives target 1, and each tick closes a quarter of the gap: 0.25, then 0.25 + 0.75 x
    // 0.25 = 0.4375, then 0.578125.
    const float expected[] { 0.25f, 0.4375f, 0.578125f };
    for (const float value : expected)
    {
        stage.timerCallback();
        EXPECT_FLOAT_EQ (Access::activity (stage), value);
    }

    // From 1 toward 0, activity is 0.75^n. After 13 ticks, 0.0238 stays above the 0.02 threshold
    // used by the spawn test, and the fourteenth tick reaches 0.0178.
    Access::activity (stage) = 1.0f;
    setSuppression (true, 0.0f, 0.0f);
    for (int tick = 1; tick <= 13; ++tick)
        stage.timerCallback();
    EXPECT_GT (Access::activity (stage), 0.02f);

    stage.timerCallback();
    EXPECT_LE (Access::activity (stage), 0.02f);
    EXPECT_NEAR (Access::activity (stage), 0.0178f, 1.0e-4f);
}

TEST_F (FerlStageTest, TargetIsTheLargerReductionOverEighteenDecibelsWhileSuppressing)
{
    // The target is max(channel0, channel1) / 18 clamped to 1, reached by a quarter in one tick
    // from 0. 9 dB gives 0.5 and then 0.125; 40 dB clamps to 1 and gives 0.25.
    struct Case { bool active; float channel0Db, channel1Db, activityAfterOneTick; };
    const Case cases[] {
        { true, 9.0f, 0.0f, 0.125f },
        { true, 3.0f, 9.0f, 0.125f },
        { true, 18.0f, 0.0f, 0.25f },
        { true, 40.0f, 40.0f, 0.25f },
        { true, 0.0f, 0.0f, 0.0f },
        { false, 18.0f, 18.0f, 0.0f },   // old readings are ignored while tone protection is off
    };

    connectProcessor();

    for (const auto& c : cases)
    {
        Access::activity (stage) = 0.0f;
        setSuppression (c.active, c.channel0Db, c.channel1Db);
        stage.timerCallback();
        EXPECT_FLOAT_EQ (Access::activity (stage), c.activityAfterOneTick)
            << c.active << " " << c.channel0Db << " " << c.channel1Db;
    }
}

// Connected to a processor, the stage reads that processor's own suppressor
// channels, the larger of the two.
TEST_F (FerlStageTest, ReadsTheProcessorsSuppressorChannels)
{
    // Only setProcessor is called, so no test meters are in play. The larger 9 dB channel gives 9
    // / 18 x 0.25 = 0.125.
    stage.setProcessor (&processor);
    processor.suppressorActive.store (true);
    processor.suppressor.channels[0].currentMaxReductionDb.store (4.5f);
    processor.suppressor.channels[1].currentMaxReductionDb.store (9.0f);

    stage.timerCallback();
    EXPECT_FLOAT_EQ (Access::activity (stage), 0.125f);
}

TEST_F (FerlStageTest, WithoutProcessorATickOnlyRepaints)
{
    // Meters are set and a spark exists, yet with no processor the tick neither moves activity nor
    // ages the spark.
    stage.setReductionMeters (&meters[0], &meters[1]);
    setSuppression (true, 18.0f, 18.0f);
    Access::spawnParticle (stage, false);

    stage.timerCallback();

    EXPECT_EQ (Access::activity (stage), 0.0f);
    ASSERT_EQ (Access::particles (stage).size(), 1u);
    EXPECT_EQ (Access::particles (stage)[0].life, 1.0f);
}

TEST_F (FerlStageTest, SpawnsWithTheStatedDrawOrder)
{
    // A twin generator with the same seed predicts every particle: per tick
    // one number for each amount that is on (resonance first), and per spawn
    // side, edge point, y jitter, x jitter.
    struct Case { float resonance, harshness, activity; };
    const Case cases[] {
        { 0.5f, 0.7f, 1.0f },
        { 0.0f, 0.7f, 1.0f },     // harshness draws the tick's first number
        { 0.5f, 0.0f, 0.3f },
        { 0.001f, 0.001f, 1.0f }, // amounts at the threshold draw nothing
        { 1.0f, 1.0f, 0.02f },    // activity at the threshold draws nothing
    };

    connectProcessor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.resonance) + " " + juce::String (c.harshness) + " " + juce::String (c.activity));
        setAmounts (c.resonance, c.harshness);
        // A reduction whose target equals the activity makes the timer keep activity unchanged, so
        // the twin can use c.activity on every tick.
        setSuppression (true, reductionForTarget (c.activity), 0.0f);
        Access::activity (stage) = c.activity;
        Access::particles (stage).clear();
        // Stage and twin start from one seed after the particles are cleared. Any extra or missing
        // draw in the stage shows up as a mismatch later and in the final nextInt comparison.
        Access::random (stage).setSeed (99);
        juce::Random twin (99);

        std::vector<Particle> expected;
        int spawned = 0;

        for (int tick = 0; tick < 40; ++tick)
        {
            // Resonance is tried before harshness on each tick. A kind whose amount is at or below
            // 0.001 takes no number at all, and skipping it must not shift later draws.
            for (const bool harshness : { false, true })
            {
                const float amount = harshness ? c.harshness : c.resonance;
                // activity * 0.5 is the spawn chance per kind per tick. Short-circuiting means no
                // number is drawn when activity or the amount is at its threshold.
                if (c.activity > 0.02f && amount > 0.001f && c.activity * 0.5f > twin.nextFloat())
                {
                    const bool right = twin.nextBool();
                    const auto& points = Access::wing (stage, right).edgePoints;
                    const auto point = points[(size_t) twin.nextInt ((int) points.size())];
                    // Jitter is drawn y before x, each uniform in [-8, 8), which is why the edge
                    // test allows 8 units each way.
                    const float y = point.y + (twin.nextFloat() * 16.0f - 8.0f);
                    const float x = point.x + (twin.nextFloat() * 16.0f - 8.0f);
                    // New particles start at life 1 and are pushed in draw order, so the stage's
                    // vector is compared index by index.
                    expected.push_back ({ x, y, 1.0f, right, harshness });
                    ++spawned;
                }
            }

            // Every particle, including those just spawned, loses 0.1 on the same tick, and any at
            // or below zero is removed. The expected list is aged before the stage's tick runs.
            for (auto& p : expected)
                p.life -= 0.1f;
            expected.erase (std::remove_if (expected.begin(), expected.end(), [] (const Particle& p) { return p.life <= 0.0f; }),
                            expected.end());

            stage.timerCallback();
            // ASSERT ends the case at once if activity drifted, since every later prediction
            // depends on it.
            ASSERT_EQ (Access::activity (stage), c.activity);

            const auto& actual = Access::particles (stage);
            ASSERT_EQ (actual.size(), expected.size()) << "tick " << tick;
            for (size_t i = 0; i < actual.size(); ++i)
            {
                EXPECT_EQ (actual[i].x, expected[i].x);
                EXPECT_EQ (actual[i].y, expected[i].y);
                EXPECT_EQ (actual[i].life, expected[i].life);
                EXPECT_EQ (actual[i].rightWing, expected[i].rightWing);
                EXPECT_EQ (actual[i].harshness, expected[i].harshness);
            }
        }

        // Equal next values show that both generators consumed the same count of numbers over 40
        // ticks.
        EXPECT_EQ (Access::random (stage).nextInt(), twin.nextInt()) << "same number of draws";

        // The last two cases sit exactly at the thresholds and must spawn nothing.
        const bool shouldSpawn = c.activity > 0.02f && (c.resonance > 0.001f || c.harshness > 0.001f);
        EXPECT_EQ (spawned > 0, shouldSpawn);
    }
}

TEST_F (FerlStageTest, SparksStartNearAnEdgePointOfTheirWing)
{
    connectProcessor();
    setAmounts (1.0f, 1.0f);
    setSuppression (true, 18.0f, 18.0f);
    for (int tick = 0; tick < 200; ++tick)
    {
        // Reset before every tick because the timer pulls activity toward its target of 1. At 1e6,
        // activity * 0.5 beats every draw from [0, 1).
        Access::activity (stage) = 1.0e6f;   // every draw spawns
        stage.timerCallback();

        for (const auto& p : Access::particles (stage))
        {
            const auto& points = Access::wing (stage, p.rightWing).edgePoints;
            const bool near = std::any_of (points.begin(), points.end(), [&p] (juce::Point<float> e)
                                           { return std::abs (p.x - e.x) <= 8.0f && std::abs (p.y - e.y) <= 8.0f; });
            EXPECT_TRUE (near) << p.x << ", " << p.y;
        }
    }

    // Indexed as [right wing][harshness]. A spark lives nine ticks including its spawn tick, so
    // two kinds spawning on every tick leave 9 of each.
    int counts[2][2] {};
    for (const auto& p : Access::particles (stage))
        ++counts[p.rightWing][p.harshness];
    EXPECT_EQ (counts[0][0] + counts[1][0], 9);
    EXPECT_EQ (counts[0][1] + counts[1][1], 9);
}

TEST_F (FerlStageTest, ParticleFadesOverNineTicksAndGoesInTheTenth)
{
    connectProcessor();
    Access::spawnParticle (stage, true);
    const auto& particles = Access::particles (stage);
    ASSERT_EQ (particles.size(), 1u);

    // Spawned directly at life 1, the particle reads 0.9 after the first tick and about 0.1 after
    // the ninth.
    for (int tick = 1; tick <= 9; ++tick)
    {
        stage.timerCallback();
        ASSERT_EQ (particles.size(), 1u) << "tick " << tick;
        EXPECT_NEAR (particles[0].life, 1.0f - 0.1f * (float) tick, 1.0e-6f);
    }

    stage.timerCallback();
    EXPECT_TRUE (particles.empty());
}

TEST_F (FerlStageTest, AtMostEighteenParticlesLive)
{
    connectProcessor();
    setAmounts (1.0f, 1.0f);
    setSuppression (true, 18.0f, 18.0f);
    // Set once: with target 1, activity falls from 1e6 by a quarter of the gap per tick and stays
    // far above what a spawn needs over these 30 ticks.
    Access::activity (stage) = 1.0e6f;   // both kinds spawn on every tick

    for (int tick = 1; tick <= 30; ++tick)
    {
        stage.timerCallback();
        // Two spawn per tick until the first pair dies, reaching 18 at tick 9. After that each
        // tick adds two and removes two.
        EXPECT_EQ (Access::particles (stage).size(), (size_t) std::min (2 * tick, 18)) << "tick " << tick;
    }
}

//==============================================================================
TEST_F (FerlStageTest, HorizontalPositionMapsOntoTheMiddleEightyFourPercent)
{
    // The active span starts at 8% of the width and covers 84%, clamped to [0, 1]. At 651 it runs
    // from 52.08 over 546.84 pixels, so x 53 gives 0.92 / 546.84. At width 1, the expected 0.92
    // fits (1 - 0.08) over a span of one pixel rather than 0.84.
    struct Case { int width, x; float value; };
    const Case cases[] {
        { 651, 0, 0.0f },
        { 651, 52, 0.0f },
        { 651, 53, 0.92f / 546.84f },
        { 651, 326, 273.92f / 546.84f },
        { 651, 599, 1.0f },
        { 651, 651, 1.0f },
        { 0, 0, 0.0f },
        { 0, 1, 1.0f },
        { 1, 0, 0.0f },
        { 1, 1, 0.92f },
    };

    for (const auto& c : cases)
    {
        stage.setSize (c.width, 291);
        EXPECT_NEAR (Access::valueFromX (stage, mouseEventAt (stage, c.x)), c.value, 1.0e-5f)
            << "width " << c.width << " x " << c.x;
    }

    // The same two points in decimals; the mouse test below relies on 0.5009 for x 326.
    stage.setSize (651, 291);
    EXPECT_NEAR (Access::valueFromX (stage, mouseEventAt (stage, 53)), 0.00168f, 1.0e-5f);
    EXPECT_NEAR (Access::valueFromX (stage, mouseEventAt (stage, 326)), 0.5009f, 1.0e-4f);
}

TEST_F (FerlStageTest, MouseSetsTheWidthThroughTheSlider)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.2, juce::dontSendNotification);
    // Counts each notified change, so the test can check that every mouse action reaches listeners
    // before the call returns.
    int changes = 0;
    slider.onValueChange = [&changes] { ++changes; };

    // Without a slider the mouse does nothing.
    stage.mouseDown (mouseEventAt (stage, 326));
    // No slider is connected yet, so neither the press nor the double-click may touch it.
    stage.mouseDoubleClick (mouseEventAt (stage, 326, 2));
    EXPECT_EQ (slider.getValue(), 0.2);

    stage.setWidthSlider (&slider);

    stage.mouseDown (mouseEventAt (stage, 326));
    EXPECT_NEAR (slider.getValue(), 0.5009, 1.0e-4);
    EXPECT_EQ (changes, 1) << "notified synchronously";

    // x 700 lies past the span's end at 599 and clamps to 1; x 10, below 52, clamps to 0.
    stage.mouseDrag (mouseEventAt (stage, 700));
    EXPECT_EQ (slider.getValue(), 1.0);

    stage.mouseDrag (mouseEventAt (stage, 10));
    EXPECT_EQ (slider.getValue(), 0.0);

    // The press at x 100 sets about 0.0876, and the double-click resets to 0.5. That makes five
    // changes in all: one press, two drags, this press and the reset.
    stage.mouseDown (mouseEventAt (stage, 100, 2));
    stage.mouseDoubleClick (mouseEventAt (stage, 100, 2));
    EXPECT_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (changes, 5);

    // A press ends with its release; the slider must outlive the press.
    stage.mouseUp (mouseEventAt (stage, 100, 2));
}

TEST_F (FerlStageTest, AdaptiveModeBrightensTheTraces)
{
    // Both renders use the default geometry and only the mode differs, so every differing pixel
    // comes from it.
    const auto plain = render (stage, Palette::background);
    stage.setAdaptiveMode (true);
    const auto adaptive = render (stage, Palette::background);

    const auto area = differingArea (plain, adaptive);
    ASSERT_FALSE (area.isEmpty());

    // The traces lie inside the wings, and only they change: towards cyan.
    const auto geometry = Access::paintGeometry (stage);
    // The whole design space mapped through the fit bounds the figure on screen, and the changed
    // pixels must fall inside it.
    const auto figure = juce::Rectangle<float> (0.0f, 0.0f, 800.0f, 360.0f).transformedBy (geometry.fit);
    EXPECT_TRUE (figure.contains (area.toFloat()));

    // Green never drops anywhere in the changed area; this is how the shift towards cyan is
    // checked.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            EXPECT_GE (adaptive.getPixelAt (x, y).getGreen(), plain.getPixelAt (x, y).getGreen()) << x << ", " << y;
}

//==============================================================================
TEST_F (FerlStageTest, HeadIsALightDotCentredOnItsFitPosition)
{
    // Design point (400, 105) is the head, and (int) truncation picks the pixel holding its
    // centre.
    const auto geometry = Access::paintGeometry (stage);
    const auto head = juce::Point<float> (400.0f, 105.0f).transformedBy (geometry.fit);
    const auto image = render (stage);

    // 651 x 291: head at (325.5, 91.94), dot radius 2.91, glow radius 4.95.
    EXPECT_EQ (image.getPixelAt ((int) head.x, (int) head.y), juce::Colour (0xffeeeeee));

    // Four pixels up is outside the 2.91-pixel dot but inside the 4.95-pixel glow, so this pixel
    // shows the glow alone.
    const auto glow = image.getPixelAt ((int) head.x, (int) (head.y - 4.0f));
    EXPECT_GT (glow.getBlue(), glow.getGreen());
    EXPECT_NEAR (glow.getAlpha(), 0x59, 2);
}

TEST_F (FerlStageTest, ParticlesAreDrawnThroughTheirWingsTransform)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    // 0.25 gives the wings a turn of -9 degrees, so a wrong transform would visibly move the halo.
    slider.setValue (0.25);
    stage.setWidthSlider (&slider);

    const auto withoutParticles = render (stage);
    const auto geometry = Access::paintGeometry (stage);

    struct Case { Particle particle; juce::Colour colour; };
    const Case cases[] {
        { { 60.0f, 320.0f, 0.9f, false, false }, Palette::accentCyanLight },
        { { 740.0f, 40.0f, 0.9f, true, true }, Palette::accentVioletLight },
    };

    for (const auto& c : cases)
    {
        Access::particles (stage) = { c.particle };
        const auto image = render (stage);
        const auto area = differingArea (withoutParticles, image);

        const auto& transform = c.particle.rightWing ? geometry.rightWingTransform : geometry.leftWingTransform;
        const auto centre = juce::Point<float> (c.particle.x, c.particle.y).transformedBy (transform);
        // The halo is 10.3 design units across before fitting, about 7.5 pixels at 651 x 291,
        // checked within 2.
        const float haloDiameter = 10.3f * geometry.scale;

        SCOPED_TRACE (c.particle.rightWing ? "right" : "left");
        EXPECT_NEAR (area.toFloat().getCentreX(), centre.x, 1.0f);
        EXPECT_NEAR (area.toFloat().getCentreY(), centre.y, 1.0f);
        EXPECT_NEAR ((float) area.getWidth(), haloDiameter, 2.0f);

        // The core at life 0.9 (alpha 230) under the halo (alpha 80), over nothing.
        const auto core = image.getPixelAt (juce::roundToInt (centre.x - 0.5f), juce::roundToInt (centre.y - 0.5f));
        const auto expected = c.colour.withAlpha ((juce::uint8) 230).overlaidWith (c.colour.withAlpha ((juce::uint8) 80));
        EXPECT_NEAR (core.getAlpha(), expected.getAlpha(), 2);
        EXPECT_NEAR (core.getRed(), expected.getRed(), 2);
        EXPECT_NEAR (core.getBlue(), expected.getBlue(), 2);
    }
}

TEST_F (FerlStageTest, RendersTheEmblemAcrossTheWidthRange)
{
    // Renders are written beside the test executable for inspection; createDirectory also succeeds
    // when the folder already exists.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("emblem-renders");
    ASSERT_TRUE (folder.createDirectory());

    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    stage.setWidthSlider (&slider);

    connectProcessor();
    setAmounts (1.0f, 1.0f);
    setSuppression (true, 18.0f, 18.0f);
    // With target 1 from 18 dB this stays at 1, and twelve ticks fill the scene with sparks before
    // the frames are taken.
    Access::activity (stage) = 1.0f;
    for (int tick = 0; tick < 12; ++tick)
        stage.timerCallback();

    std::vector<juce::Image> images;

    // Images are pushed plain then adaptive for each value, so indices 0, 2 and 4 are the plain
    // renders at 0, 0.5 and 1.
    for (const double value : { 0.0, 0.5, 1.0 })
    {
        slider.setValue (value);
        for (const bool adaptive : { false, true })
        {
            stage.setAdaptiveMode (adaptive);
            images.push_back (render (stage, Palette::background));

            const auto file = folder.getChildFile ("emblem-" + juce::String (value, 1) + (adaptive ? "-adaptive" : "") + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (images.back(), out));
        }
    }

    // One close-up at twice the size, to see the sparks and dashes.
    stage.setSize (1302, 582);
    // The slider was left at 1.0 by the loop above, so the close-up resets it to the middle width.
    slider.setValue (0.5);
    {
        const auto file = folder.getChildFile ("emblem-0.5-adaptive-large.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (render (stage, Palette::background), out));
    }

    // Wider settings spread the wings further: more of the image is lit.
    const auto litPixels = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) != Palette::background ? 1 : 0;
        return count;
    };
    // Only plain renders are compared, so adaptive brightening cannot skew the counts.
    EXPECT_LT (litPixels (images[0]), litPixels (images[2]));
    EXPECT_LT (litPixels (images[2]), litPixels (images[4]));
}

namespace
{
    // Paints like the editor under its stage: the background colour and the
    // background picture at half size, seen from the stage's corner at (16, 165).
    // Its gradients of detail show any pixel that lands differently.
    void paintEditorBackdrop (juce::Graphics& g)
    {
        // Static, so the picture is decoded once for every call.
        static const auto picture = juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
        // The negative origin shifts the editor's coordinates so that the stage's corner lands at
        // this context's (0, 0).
        g.setOrigin ({ -16, -165 });
        g.fillAll (Palette::background);
        g.drawImage (picture, { 0.0f, 0.0f, 960.0f, 696.0f }, juce::RectanglePlacement::stretchToFit);
    }

    // One frame as a repaint of the whole stage draws it, at a pixel scale.
    juce::Image renderAtScale (FerlStage& stage, float scale, bool withBackdropUnder)
    {
        // Pixel size is the stage size times the scale, rounded; the frame is then drawn through
        // that scale as on a display of that density.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) stage.getWidth() * scale),
                           juce::roundToInt ((float) stage.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        if (withBackdropUnder)
        {
            // The save state undoes the backdrop's setOrigin before the stage paints, so the stage
            // draws at its own origin.
            const juce::Graphics::ScopedSaveState state (g);
            paintEditorBackdrop (g);
        }

        stage.paint (g);
        return image;
    }

    // Counts the stage's repaint requests: JUCE hands each one to the
    // component's cached image before anything else.
    struct RepaintCounter : juce::CachedComponentImage
    {
        // Nothing needs drawing here: the tests only count invalidations.
        void paint (juce::Graphics&) override {}
        // Returning false makes the component stop there, so a repaint request is counted and goes
        // no further.
        bool invalidateAll() override { ++count; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
        void releaseResources() override {}

        int count = 0;
    };
}

// With a backdrop the stage is opaque and draws the backdrop and the emblem
// from its cache. Through every change of what the picture depends on (width,
// mode, size, pixel scale, and sparks over it), each frame is exactly the
// backdrop painted first with the emblem drawn over it by a stage that has
// no cache. A scale that is not a whole number paints directly.
TEST_F (FerlStageTest, WithABackdropEachFrameIsTheBackdropWithTheEmblemOverIt)
{
    // A second stage with its own slider and no backdrop is the reference; renderAtScale paints
    // the backdrop under it.
    juce::Slider slider, referenceSlider;
    for (auto* s : { &slider, &referenceSlider })
        s->setRange (0.0, 1.0);

    FerlStage reference;
    reference.setWidthSlider (&referenceSlider);
    stage.setWidthSlider (&slider);
    stage.setBackdrop (paintEditorBackdrop);
    EXPECT_TRUE (stage.isOpaque());

    struct Case { const char* what; double value; bool adaptive; int width, height; float scale; int sparks; };
    const Case cases[] = {
        { "as built",                0.5,   false, 651,  291, 1.0f, 0 },
        { "width 0",                 0.0,   false, 651,  291, 1.0f, 0 },
        { "adaptive",                0.0,   true,  651,  291, 1.0f, 0 },
        { "width 0.8125",            0.8125, true, 651,  291, 1.0f, 0 },
        { "sparks over the cache",   0.8125, true, 651,  291, 1.0f, 6 },
        { "twice the pixels",        0.8125, true, 651,  291, 2.0f, 6 },
        { "width 1, twice",          1.0,   false, 651,  291, 2.0f, 0 },
        { "one and a half (direct)", 1.0,   false, 651,  291, 1.5f, 3 },
        { "larger stage",            0.3,   true,  800,  360, 1.0f, 3 },
        { "back to the editor's",    0.3,   true,  651,  291, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        for (auto* s : { &stage, &reference })
            s->setSize (c.width, c.height);
        slider.setValue (c.value);
        referenceSlider.setValue (c.value);
        stage.setAdaptiveMode (c.adaptive);
        reference.setAdaptiveMode (c.adaptive);

        // Reseeding before spawning gives repeatable sparks, and copying them to the reference
        // makes both stages draw the same set.
        Access::random (stage).setSeed (7);
        Access::particles (stage).clear();
        for (int i = 0; i < c.sparks; ++i)
            Access::spawnParticle (stage, i % 2 == 0);
        Access::particles (reference) = Access::particles (stage);

        // The stage paints its own backdrop while the reference gets one painted first, and
        // sameImage must find the two frames equal.
        EXPECT_TRUE (sameImage (renderAtScale (stage, c.scale, false), renderAtScale (reference, c.scale, true))) << c.what;
    }

    // Without the backdrop the stage is a transparent layer again.
    stage.setBackdrop (nullptr);
    EXPECT_FALSE (stage.isOpaque());
    // With the backdrop removed, both stages get the backdrop from renderAtScale and must still
    // match.
    EXPECT_TRUE (sameImage (renderAtScale (stage, 1.0f, true), renderAtScale (reference, 1.0f, true)));
}

// A tick asks for a repaint only when the picture changes: while sparks live,
// once more when the last one goes, and when the width changed without a
// repaint of its own. An idle tick asks for nothing.
TEST_F (FerlStageTest, RepaintsOnlyWhenThePictureChanges)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    stage.setWidthSlider (&slider);
    // Repaint requests reach the cached image only for a visible component, so without this every
    // count would be zero.
    stage.setVisible (true);
    connectProcessor();
    setSuppression (false, 0.0f, 0.0f);   // nothing new is spawned

    // The component takes ownership of the counter; the raw pointer stays usable until the cache
    // is replaced at the end.
    auto* counter = new RepaintCounter();
    stage.setCachedComponentImage (counter);
    const auto ticksAskingForRepaint = [&] (int ticks)
    {
        counter->count = 0;
        for (int tick = 0; tick < ticks; ++tick)
            stage.timerCallback();
        return counter->count;
    };

    // A paint first, so what is on screen matches the stage's state before the idle ticks are
    // counted.
    render (stage);
    EXPECT_EQ (ticksAskingForRepaint (5), 0) << "idle";

    Access::spawnParticle (stage, false);
    EXPECT_EQ (ticksAskingForRepaint (9), 9) << "a spark fades over nine ticks";
    EXPECT_EQ (ticksAskingForRepaint (1), 1) << "the tick that removes it clears it from the picture";
    EXPECT_EQ (Access::particles (stage).size(), 0u);
    EXPECT_EQ (ticksAskingForRepaint (5), 0) << "idle again";

    // dontSendNotification changes the width without a repaint of its own, so the next tick must
    // ask for one.
    slider.setValue (0.9, juce::dontSendNotification);
    EXPECT_EQ (ticksAskingForRepaint (1), 1) << "a width that was not shown yet";
    render (stage);
    EXPECT_EQ (ticksAskingForRepaint (3), 0);

    // The resize and the render after it leave the following ticks with nothing new to show.
    stage.setSize (400, 200);
    render (stage);
    EXPECT_EQ (ticksAskingForRepaint (3), 0);

    // Replacing the cache with null deletes the counter through the component, so counter must not
    // be used after this line.
    stage.setCachedComponentImage (nullptr);
}
