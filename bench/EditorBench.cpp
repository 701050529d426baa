#include "bench/BenchParameters.h"

#include "editor/FerlStage.h"
#include "editor/Palette.h"
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

// One animation frame of the emblem at the editor's stage size (651 x 291,
// one pixel per unit): the tick, then the paint of the whole stage with what
// lies under it, the editor's background. Arguments:
//   cached 0: the stage as a transparent layer; the frame paints the
//             background (colour and picture at half size) and then the
//             emblem, as a repaint of the stage did on every tick before;
//   cached 1: the stage with the background as its backdrop, from its cache;
//   cached 2: the same, with the width moving every frame (a drag), so the
//             cache is drawn anew each time;
//   sparks 0: nothing spawns (idle; the editor no longer repaints such a frame);
//   sparks 1: tone protection at full activity, the sparks animating.
namespace
{
    using bench::setRaw;

    void paintEditorBackground (juce::Graphics& g)
    {
        static const auto picture = juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
        g.setOrigin ({ -16, -165 });   // the stage's place in the editor
        g.fillAll (Palette::background);
        g.drawImage (picture, { 0.0f, 0.0f, 960.0f, 696.0f }, juce::RectanglePlacement::stretchToFit);
    }

    void emblemFrame (benchmark::State& state)
    {
        const auto cached = state.range (0);
        const bool sparks = state.range (1) != 0;

        auto processor = std::make_unique<VesperhazeAudioProcessor>();
        setRaw (*processor, ParameterIDs::resonanceAmount, 1.0f);
        setRaw (*processor, ParameterIDs::harshnessAmount, 1.0f);
        processor->suppressorActive.store (true);
        std::atomic<float> reductionDb { sparks ? 18.0f : 0.0f };

        juce::Slider slider;
        slider.setRange (0.0, 1.0);
        slider.setValue (0.6);

        FerlStage stage;
        stage.setBounds (0, 0, 651, 291);
        stage.setWidthSlider (&slider);
        stage.setProcessor (processor.get());
        stage.setReductionMeters (&reductionDb, &reductionDb);

        if (cached != 0)
            stage.setBackdrop (paintEditorBackground);

        juce::Image frame (juce::Image::ARGB, 651, 291, true);
        int frameNumber = 0;

        auto runFrame = [&]
        {
            if (cached == 2)
                slider.setValue ((frameNumber++ % 2) == 0 ? 0.6 : 0.61, juce::dontSendNotification);

            stage.timerCallback();
            juce::Graphics g (frame);

            if (cached == 0)
            {
                const juce::Graphics::ScopedSaveState saved (g);
                paintEditorBackground (g);
            }

            stage.paint (g);
        };

        // Let the activity, and with it the number of sparks, settle.
        for (int i = 0; i < 60; ++i)
            runFrame();

        for (auto _ : state)
        {
            runFrame();
            benchmark::DoNotOptimize (frame.getPixelAt (300, 150));
        }
    }
}

BENCHMARK (emblemFrame)->ArgNames ({ "cached", "sparks" })
    ->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })->Args ({ 2, 1 })
    ->Unit (benchmark::kMicrosecond);
