/*
 * Checks what a host sees of the plug-in: its factory description, its parameter list (order,
 * names, units and defaults), the bus layouts it accepts, its latency and tail, and that saved
 * state restores into a second instance. Each test works through the fixture's VST3 loading, as a
 * host would.
 */
#include "tests/host/HostFixture.h"

TEST_F (HostFixture, FactoryDescribesThePlugin)
{
    const auto d = describe();
    EXPECT_EQ (d.name, "Vesperhaze");
    EXPECT_EQ (d.manufacturerName, "Ferlwick");
    EXPECT_EQ (d.version, "0.1.15");
    // The category string may list several kinds; it only has to include "Fx".
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
}

TEST_F (HostFixture, ParametersInTableOrderWithDefaults)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // Defaults are on the normalised 0 to 1 scale; fractions such as (50 - 5) / 195 ≈ 0.231 place
    // a default within a span.
    struct Row { const char* name; const char* label; float normalisedDefault; };
    const Row rows[] = {
        { "Bypass", "", 0.0f }, { "Width", "", 0.5f }, { "Widener Mode", "", 0.0f }, { "Depth", "", 0.5f },
        { "Low Mono Frequency", "Hz", 0.740f }, { "Body Width", "", 0.5f }, { "Presence Width", "", 0.7f },
        { "Transient Protect", "", 0.6f }, { "Motion", "", 0.25f }, { "Mono Safety", "", 0.7f },
        { "Output Trim", "dB", 0.75f }, { "Quality", "", 0.0f }, { "Resonance Suppress", "", 0.0f },
        { "Resonance Sensitivity", "", 0.5f }, { "Resonance Sharpness", "", 0.5f },
        { "Resonance Attack", "ms", (50.0f - 5.0f) / 195.0f }, { "Resonance Release", "ms", 100.0f / 480.0f },
        { "Resonance Max Reduction", "dB", 16.0f / 24.0f }, { "Harshness", "", 0.0f },
        { "Harshness Sensitivity", "", 0.5f }, { "Harshness Max Reduction", "dB", 8.0f / 24.0f },
        { "Harshness Low", "Hz", 0.424f }, { "Harshness High", "Hz", 1.0f },
        { "Resonance Delta Monitor", "", 0.0f }, { "Resonance Bypass", "", 0.0f },
        { "depth Manual Override", "", 0 }, { "lowMono Manual Override", "", 0 },
        { "bodyWidth Manual Override", "", 0 }, { "presenceWidth Manual Override", "", 0 },
        { "transientProtect Manual Override", "", 0 }, { "motion Manual Override", "", 0 },
        { "monoSafety Manual Override", "", 0 }, { "outputTrim Manual Override", "", 0 },
        { "resonanceSensitivity Manual Override", "", 0 }, { "resonanceSharpness Manual Override", "", 0 },
        { "resonanceAttack Manual Override", "", 0 }, { "resonanceRelease Manual Override", "", 0 },
        { "resonanceMaxReduction Manual Override", "", 0 }, { "harshnessSensitivity Manual Override", "", 0 },
        { "harshnessMaxReduction Manual Override", "", 0 }, { "harshnessLowHz Manual Override", "", 0 },
        { "harshnessHighHz Manual Override", "", 0 },
    };

    // The wrapper may append its own bypass parameter only when the plug-in has
    // none; ours reports "bypass", so the host sees exactly our 42.
    const auto& params = plugin->getParameters();
    // Any parameter added or missing shifts the count, and the loop below would index past the
    // table.
    ASSERT_EQ (params.size(), (int) std::size (rows));
    for (int i = 0; i < params.size(); ++i)
    {
        SCOPED_TRACE (rows[i].name);
        // 100 is the longest name asked for, so full names are compared.
        EXPECT_EQ (params[i]->getName (100), rows[i].name);
        EXPECT_EQ (params[i]->getLabel(), rows[i].label);
        EXPECT_NEAR (params[i]->getDefaultValue(), rows[i].normalisedDefault, 0.001f);
        // A fresh instance must also start at its defaults, not only report them.
        EXPECT_NEAR (params[i]->getValue(), rows[i].normalisedDefault, 0.001f);
    }

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    // The host's bypass must be the plug-in's own first parameter, not one the wrapper appended.
    EXPECT_EQ (bypass, params[0]);
}

TEST_F (HostFixture, LayoutsLatencyAndTail)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Mono or stereo in to stereo out is accepted; any mono output is refused.
    for (const auto& c : { Case { Set::mono(), Set::stereo(), true }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::stereo(), Set::mono(), false }, Case { Set::mono(), Set::mono(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->setBusesLayout (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    // A tail of 0.05 s, 2400 samples at 48 kHz.
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 0.05);
    plugin->releaseResources();
}

TEST_F (HostFixture, StateRestoresIntoASecondInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    // Every value differs from its default, and the list covers a choice and a manual override
    // toggle, so a restore that leaves defaults fails.
    const std::pair<const char*, float> changes[] = { { "Width", 0.25f }, { "Widener Mode", 1.0f }, { "Output Trim", 0.3f },
                                                      { "Harshness Low", 0.6f }, { "outputTrim Manual Override", 1.0f } };
    for (auto [name, value] : changes)
        parameterNamed (*first, name)->setValueNotifyingHost (value);
    // Parameter changes sync to the processor asynchronously; pumping makes them part of the saved
    // state.
    pumpMessages();

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages();

    for (auto [name, value] : changes)
        EXPECT_NEAR (parameterNamed (*second, name)->getValue(), parameterNamed (*first, name)->getValue(), 1e-3f) << name;
    EXPECT_NEAR (parameterNamed (*second, "Width")->getValue(), 0.25f, 0.001f);
}
