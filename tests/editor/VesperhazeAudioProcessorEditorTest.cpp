/*
 * Tests the plugin editor against a real processor. Each fixture test builds the editor with
 * open(), reaches its controls by their index in the Child enumeration, drives parameters through
 * setNormalised, which notifies as a host change would, and reads plain values back with raw().
 * The checks cover layout, texts and fonts, two-way binding between controls and parameters, the
 * gestures that presses on the emblem send, tooltip handling and pixel comparisons of painted
 * frames. ParameterEvents records gesture and value notifications so their exact order can be
 * compared. Tests that need an X display skip themselves when none is set.
 */
#include "editor/VesperhazeAudioProcessorEditor.h"

#include "editor/EditorText.h"
#include "editor/Palette.h"
#include "editor/StyleIds.h"
#include "engine/ParameterIDs.h"
#include "engine/VesperhazeAudioProcessor.h"
#include "tests/helpers/ImageCompare.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include <X11/Xlib.h>

namespace
{
// The editor's children in the order it adds them, which is also their z-order.
enum Child
{
    // The enumerators double as getChildComponent indices, so adding or reordering a child in the
    // editor shifts every later index. There are 26 children including the tooltip window, and
    // numChildren holds that count.
    brandCaption, versionCaption, bypassButton, titleCaption, subtitleCaption, emblem,
    widthCaption, widthReadout, widthSlider, scaleLow, scaleMid, scaleHigh,
    modeCaption, modeBox, toneProtectionCaption, deltaButton, qualityBox,
    resonanceName, resonanceSlider, resonanceFloor, harshnessName, harshnessSlider, harshnessFloor,
    outputCaption, outputSlider,
    tooltipWindow,
    numChildren
};

// Run-time type names are implementation-specific and may be mangled, so callers only test whether
// the name contains a short class name such as "Label", never for equality.
juce::String describe (const juce::Component& c) { return juce::String (typeid (c).name()); }

// Counts distinct ARGB values over every pixel. A blank or flat snapshot gives only a handful, so
// the screenshot test uses the count as a cheap sign that real content was painted.
size_t countColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size();
}

// Returns the slider's first Label child, which JUCE creates as the value text box. A slider built
// without a text box has none and yields nullptr, which the tests check for explicitly.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Builds a synthetic event from the main mouse source. The component is both the event component
// and the originator, the press position equals the current position and both timestamps are the
// same, so handlers see a press with no movement. clicks sets the click count that double-click
// handling reads.
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             clicks, false);
}

// Records, in order, what happens to one parameter: gestures and value changes.
struct ParameterEvents : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters on destruction, so an instance must not outlive
    // its parameter. The tests keep it on the stack inside the fixture, whose processor outlives
    // it.
    explicit ParameterEvents (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterEvents() override { parameter.removeListener (this); }

    // juce::String formats the float compactly, so full scale is recorded as "value 1" and half as
    // "value 0.5", the form the expected lists use.
    void parameterValueChanged (int, float newValue) override { events.add ("value " + juce::String (newValue)); }
    // Gesture starts and ends are stored as plain "begin" and "end" markers among the value
    // entries.
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};

// One mouse event on a component, by kind, as JUCE delivers them.
struct MouseStep
{
    // The aggregate order is kind, x, then clicks. A two-element initialiser such as { down,
    // 620.0f } is therefore a single click, and a third element gives the click count of a double
    // click.
    enum Kind { down, drag, up, doubleClick } kind;
    // Horizontal position in the target's own coordinates; deliver fixes the vertical position at
    // 100.
    float x;
    int clicks = 1;
};

// Calls the component's mouse handlers directly and synchronously, in the given order, bypassing
// the desktop's event dispatch, so neither timing nor hit-testing affects the sequence. Each step
// builds a fresh event with its own click count.
void deliver (juce::Component& component, const std::vector<MouseStep>& steps)
{
    for (const auto& step : steps)
    {
        const auto event = mouseEventOn (component, { step.x, 100.0f }, step.clicks);
        switch (step.kind)
        {
            case MouseStep::down:        component.mouseDown (event); break;
            case MouseStep::drag:        component.mouseDrag (event); break;
            case MouseStep::up:          component.mouseUp (event); break;
            case MouseStep::doubleClick: component.mouseDoubleClick (event); break;
        }
    }
}

// Without a window manager some of JUCE's window requests fail; Xlib's
// default handler would end the process on the first error.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// Fixture owning one processor and at most one editor. The processor is declared before the
// editor, so on teardown the editor is destroyed first and never refers to a destroyed processor.
class EditorTest : public ::testing::Test
{
protected:
    // Replaces any existing editor. Tests that need a state present at construction call
    // editor.reset() first, set the parameters, then open again.
    void open() { editor = std::make_unique<VesperhazeAudioProcessorEditor> (processor); }

    // Looks up a child by its enumerated position and downcasts it. A wrong index or type throws
    // instead of dereferencing null, and GoogleTest reports the escaping exception as a failure of
    // the current test.
    template <typename ComponentType>
    ComponentType& child (Child index)
    {
        auto* component = editor->getChildComponent (index);
        auto* typed = dynamic_cast<ComponentType*> (component);
        if (typed == nullptr)
            throw std::runtime_error ("child " + std::to_string (index) + " is not of the expected type");
        return *typed;
    }

    // Throws with the id in the message when the processor's parameter tree has no parameter of
    // that id.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // Takes a normalised 0..1 value and goes through setValueNotifyingHost, so parameter listeners
    // and the editor's attachments see the change as they would from host automation.
    void setNormalised (const char* id, float value) { parameter (id).setValueNotifyingHost (value); }
    // Reads the processor's atomic plain value, which is in the parameter's own range rather than
    // 0..1. For example, the output trim reads -4.5 after that text is typed, and a choice
    // parameter reads its index.
    float raw (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    VesperhazeAudioProcessor processor;
    std::unique_ptr<VesperhazeAudioProcessorEditor> editor;
};
}

TEST_F (EditorTest, IsAFixedSizeWindow)
{
    open();

    // The editor keeps one fixed size and cannot be resized; every absolute bound checked below
    // assumes 960 by 696.
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 696);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (editor->getNumChildComponents(), (int) numChildren);
}

TEST_F (EditorTest, ChildrenSitAtTheirFixedBounds)
{
    open();

    struct Case { Child child; const char* type; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { brandCaption,          "Label",      { 48, 0, 260, 78 } },
        { versionCaption,        "Label",      { 744, 0, 80, 78 } },
        { bypassButton,          "TextButton", { 834, 24, 78, 30 } },
        { titleCaption,          "Label",      { 16, 83, 651, 44 } },
        { subtitleCaption,       "Label",      { 16, 127, 651, 38 } },
        { emblem,                "FerlStage",  { 16, 165, 651, 291 } },
        { widthCaption,          "Label",      { 241, 456, 80, 34 } },
        { widthReadout,          "Label",      { 331, 456, 110, 34 } },
        { widthSlider,           "Slider",     { 61, 494, 560, 30 } },
        { scaleLow,              "Label",      { 61, 524, 186, 26 } },
        { scaleMid,              "Label",      { 247, 524, 188, 26 } },
        { scaleHigh,             "Label",      { 435, 524, 186, 26 } },
        { modeCaption,           "Label",      { 227, 560, 50, 28 } },
        { modeBox,               "ComboBox",   { 285, 560, 170, 28 } },
        { toneProtectionCaption, "Label",      { 679, 83, 265, 28 } },
        { deltaButton,           "TextButton", { 766, 115, 90, 22 } },
        { qualityBox,            "ComboBox",   { 756, 143, 110, 24 } },
        { resonanceName,         "Label",      { 695, 181, 110, 22 } },
        { resonanceSlider,       "Slider",     { 695, 203, 110, 255 } },
        { resonanceFloor,        "Label",      { 695, 458, 110, 16 } },
        { harshnessName,         "Label",      { 817, 181, 111, 22 } },
        { harshnessSlider,       "Slider",     { 817, 203, 111, 255 } },
        { harshnessFloor,        "Label",      { 817, 458, 111, 16 } },
        { outputCaption,         "Label",      { 679, 480, 265, 22 } },
        { outputSlider,          "Slider",     { 772, 502, 78, 102 } },
    };

    // ...and, last and hidden, the tooltip window.
    ASSERT_EQ (editor->getNumChildComponents(), (int) std::size (cases) + 1);

    // Each child must be visible and sit exactly at its bounds, in absolute pixels within the
    // editor. For example, the emblem's 651-pixel width is also the span its drag mapping divides.
    for (const auto& c : cases)
    {
        auto* component = editor->getChildComponent (c.child);
        SCOPED_TRACE (std::string ("child ") + std::to_string (c.child) + " " + c.type);
        EXPECT_TRUE (describe (*component).contains (c.type)) << describe (*component);
        EXPECT_EQ (component->getBounds(), c.bounds);
        EXPECT_TRUE (component->isVisible());
    }

    // The version caption ends ten pixels left of the bypass button.
    EXPECT_EQ (child<juce::Label> (versionCaption).getRight(), child<juce::TextButton> (bypassButton).getX() - 10);
}

TEST_F (EditorTest, CaptionsShowTheirTextsInTheirFontsAndColours)
{
    open();

    using J = juce::Justification;
    struct Case
    {
        Child child;
        juce::String text;
        const char* family;
        const char* style;
        float height;
        juce::Colour colour;
        int justification;
    };

    // Letter spacing here is literal spaces between characters. The subtitle's expectation is
    // built with the same letterSpaced helper, so it follows that helper's spacing rule rather
    // than restating it.
    const Case cases[] = {
        { brandCaption,          "F E R L W I C K",                          "Barlow Condensed", "Light",  12.0f, Palette::textMuted,         J::centredLeft },
        { versionCaption,        "v0.1.15",                                  "Barlow Condensed", "Light",  12.0f, Palette::textMuted,         J::centredRight },
        { titleCaption,          "VESPERHAZE",                               "Oxanium",          "Bold",   32.0f, Palette::textPrimary,       J::centred },
        { subtitleCaption,       letterSpaced ("TRANSPARENT STEREO WIDENING"), "Barlow Condensed", "Light", 12.5f, Palette::textMuted,        J::centred },
        { widthCaption,          "W I D T H",                                "Barlow Condensed", "Medium", 13.0f, Palette::accentVioletLight, J::centredLeft },
        { widthReadout,          "100%",                                     "Rajdhani",         "Medium", 26.0f, Palette::textPrimary,       J::centredLeft },
        { scaleLow,              "0%\nFOCUSED",                              "Barlow Condensed", "Light",  11.0f, Palette::textMuted,         J::topLeft },
        { scaleMid,              "100%\nWIDE",                               "Barlow Condensed", "Light",  11.0f, Palette::textMuted,         J::centredTop },
        { scaleHigh,             "200%\nEXTREME",                            "Barlow Condensed", "Light",  11.0f, Palette::textMuted,         J::topRight },
        { modeCaption,           "M O D E",                                  "Barlow Condensed", "Light",  11.0f, Palette::textMuted,         J::centredLeft },
        { toneProtectionCaption, "T O N E   P R O T E C T I O N",            "Oxanium",          "Bold",   14.0f, Palette::textPrimary,       J::centred },
        { resonanceName,         "R E S O N A N C E",                        "Barlow Condensed", "Light",  10.5f, Palette::textMuted,         J::centred },
        { harshnessName,         "H A R S H N E S S",                        "Barlow Condensed", "Light",  10.5f, Palette::textMuted,         J::centred },
        { resonanceFloor,        "OFF",                                      "Rajdhani",         "Medium", 10.0f, Palette::textMuted,         J::centred },
        { harshnessFloor,        "OFF",                                      "Rajdhani",         "Medium", 10.0f, Palette::textMuted,         J::centred },
        { outputCaption,         "O U T P U T",                              "Barlow Condensed", "Light",  12.0f, Palette::textMuted,         J::centred },
    };

    for (const auto& c : cases)
    {
        auto& label = child<juce::Label> (c.child);
        SCOPED_TRACE (c.text.toStdString());
        EXPECT_EQ (label.getText(), c.text);
        EXPECT_EQ (label.getFont().getTypefaceName(), c.family);
        EXPECT_EQ (label.getFont().getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), c.colour);
        EXPECT_EQ (label.getJustificationType().getFlags(), c.justification);
        EXPECT_FALSE (label.isEditable());

        // Only the scale labels refuse to squeeze their text sideways; the others keep JUCE's default.
        const bool isScale = c.child == scaleLow || c.child == scaleMid || c.child == scaleHigh;
        // The other labels are compared against a default-constructed Label, so the check follows
        // whatever default the JUCE version in use has.
        EXPECT_FLOAT_EQ (label.getMinimumHorizontalScale(), isScale ? 1.0f : juce::Label().getMinimumHorizontalScale());
    }
}

TEST_F (EditorTest, ButtonsAndSelectorsCarryTheProductTexts)
{
    open();

    auto& bypass = child<juce::TextButton> (bypassButton);
    auto& delta = child<juce::TextButton> (deltaButton);

    for (auto* button : { &bypass, &delta })
    {
        EXPECT_TRUE (button->getClickingTogglesState());
        // chromeButton is a property flag that the look-and-feel reads; it draws flagged buttons
        // with the plate, border and glow checked in the look-and-feel tests.
        EXPECT_TRUE (static_cast<bool> (button->getProperties()[chromeButton]));
        EXPECT_EQ (button->getName(), button->getButtonText());
    }
    EXPECT_EQ (bypass.getButtonText(), "BYPASS");
    EXPECT_EQ (delta.getButtonText(), "DELTA");
    EXPECT_EQ (delta.getTooltip(), "Monitor what the suppressor is removing (dry minus wet)");

    struct Case { Child child; juce::StringArray items; };
    const Case boxes[] = {
        { modeBox, { "TRANSPARENT", "ADAPTIVE" } },
        { qualityBox, { "LIVE", "STUDIO" } },
    };

    for (const auto& c : boxes)
    {
        auto& box = child<juce::ComboBox> (c.child);
        ASSERT_EQ (box.getNumItems(), c.items.size());
        for (int i = 0; i < c.items.size(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), c.items[i]);
            // Item ids start at 1 because a JUCE combo box reserves id 0 for no selection. The
            // binding test below expects id minus one to be the stored choice index.
            EXPECT_EQ (box.getItemId (i), i + 1);
        }
    }

    // Only the harshness fader carries violetAccent, which switches its fill and glow to the
    // violet colours.
    EXPECT_TRUE (static_cast<bool> (child<juce::Slider> (harshnessSlider).getProperties()[violetAccent]));
    EXPECT_FALSE (static_cast<bool> (child<juce::Slider> (resonanceSlider).getProperties()[violetAccent]));
    EXPECT_FALSE (static_cast<bool> (child<juce::Slider> (widthSlider).getProperties()[violetAccent]));
}

TEST_F (EditorTest, WidthReadoutShowsTwiceThePercentage)
{
    struct Case { float width; const char* text; };
    // The readout is the normalised width times 200, rounded to a whole percent. For example, 0.25
    // gives 50%, 0.997 gives 199.4 and so "199%", and 0.999 gives 199.8 and so "200%".
    const Case cases[] = {
        { 0.0f, "0%" }, { 0.25f, "50%" }, { 0.5f, "100%" }, { 0.997f, "199%" }, { 0.999f, "200%" }, { 1.0f, "200%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);

        // Right from the opening...
        editor.reset();
        // The value is set before the editor exists, so this checks the readout's initial text
        // rather than its response to a change notification.
        setNormalised (ParameterIDs::width, c.width);
        open();
        EXPECT_EQ (child<juce::Label> (widthReadout).getText(), c.text);

        // ...and after a change of the parameter.
        setNormalised (ParameterIDs::width, 0.5f);
        // Going through 0.5 first makes the final set a real change for every case except the 0.5
        // one, so the readout must also update from a listener.
        setNormalised (ParameterIDs::width, c.width);
        EXPECT_EQ (child<juce::Label> (widthReadout).getText(), c.text);
    }
}

TEST_F (EditorTest, SlidersFollowTheirParametersBothWays)
{
    open();

    struct Case
    {
        Child child;
        const char* id;
        float normalised;      // set on the parameter...
        double controlValue;   // ...shows on the slider
        double userValue;      // set on the slider...
        float rawValue;        // ...reaches the parameter
    };

    // The width, resonance and harshness sliders work in 0..1, so their control values equal the
    // normalised ones. The output slider works in the trim's own range, where normalised 0.5 shows
    // as -6 and a slider value of 3.5 reaches the parameter unchanged.
    const Case cases[] = {
        { widthSlider,     ParameterIDs::width,           0.25f, 0.25,  0.8,   0.8f },
        { resonanceSlider, ParameterIDs::resonanceAmount, 0.4f,  0.4,   0.65,  0.65f },
        { harshnessSlider, ParameterIDs::harshnessAmount, 0.3f,  0.3,   0.125, 0.125f },
        { outputSlider,    ParameterIDs::outputTrim,      0.5f,  -6.0,  3.5,   3.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& slider = child<juce::Slider> (c.child);

        setNormalised (c.id, c.normalised);
        EXPECT_NEAR (slider.getValue(), c.controlValue, 1.0e-6);

        // Synchronous notification makes the attachment write the parameter before the next line
        // reads it back.
        slider.setValue (c.userValue, juce::sendNotificationSync);
        EXPECT_NEAR (raw (c.id), c.rawValue, 1.0e-5f);
    }
}

TEST_F (EditorTest, ButtonsAndSelectorsFollowTheirParametersBothWays)
{
    open();

    struct ButtonCase { Child child; const char* id; };
    for (const auto& c : { ButtonCase { bypassButton, ParameterIDs::bypass },
                           ButtonCase { deltaButton, ParameterIDs::resonanceDeltaMonitor } })
    {
        SCOPED_TRACE (c.id);
        auto& button = child<juce::TextButton> (c.child);

        // A normalised 1 turns the button on. The toggle is then flipped synchronously both ways,
        // and the stored value must read exactly 0 or 1.
        setNormalised (c.id, 1.0f);
        EXPECT_TRUE (button.getToggleState());

        button.setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (raw (c.id), 0.0f);
        button.setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ (raw (c.id), 1.0f);
    }

    // The item index equals the choice index: the second item is "Adaptive Side V2" / "Studio".
    struct BoxCase { Child child; const char* id; };
    // Both boxes open on their first item. Setting the parameter to 1 selects id 2, and choosing
    // ids 1 and 2 stores choice indices 0 and 1.
    for (const auto& c : { BoxCase { modeBox, ParameterIDs::widenerMode }, BoxCase { qualityBox, ParameterIDs::quality } })
    {
        SCOPED_TRACE (c.id);
        auto& box = child<juce::ComboBox> (c.child);
        EXPECT_EQ (box.getSelectedId(), 1);

        setNormalised (c.id, 1.0f);
        EXPECT_EQ (box.getSelectedId(), 2);

        box.setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (raw (c.id), 0.0f);
        box.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (raw (c.id), 1.0f);
    }
}

TEST_F (EditorTest, OpeningSwitchesTheOutputTrimOverrideOnAsOneGesture)
{
    struct Case { float before; juce::StringArray expected; };
    // When the override is off before opening, the editor turns it on inside one begin/end
    // gesture, so the host records a single change. When it is already on, nothing is sent at all,
    // not even an empty gesture.
    const Case cases[] = {
        { 0.0f, { "begin", "value 1", "end" } },
        { 1.0f, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.before);
        editor.reset();
        setNormalised (ParameterIDs::outputTrimManual, c.before);

        // Recording starts only after the pre-opening value was set, so only what opening the
        // editor does is captured.
        ParameterEvents events (parameter (ParameterIDs::outputTrimManual));
        open();

        EXPECT_EQ (events.events, c.expected) << events.events.joinIntoString (", ");
        EXPECT_EQ (raw (ParameterIDs::outputTrimManual), 1.0f);

        // Closing the editor leaves the override on.
        editor.reset();
        EXPECT_EQ (raw (ParameterIDs::outputTrimManual), 1.0f);
    }
}

TEST_F (EditorTest, SubtitleAndEmblemFollowTheWidenerMode)
{
    const auto transparent = letterSpaced ("TRANSPARENT STEREO WIDENING");
    const auto adaptive = letterSpaced ("ADAPTIVE SIDE WIDENING");
    // Snapshots only the emblem's own area, so the comparisons isolate the stage from the rest of
    // the editor.
    auto stageImage = [this] { auto& s = child<FerlStage> (emblem); return s.createComponentSnapshot (s.getLocalBounds()); };

    open();
    EXPECT_EQ (child<juce::Label> (subtitleCaption).getText(), transparent);
    const auto transparentStage = stageImage();

    setNormalised (ParameterIDs::widenerMode, 1.0f);
    EXPECT_EQ (child<juce::Label> (subtitleCaption).getText(), adaptive);
    const auto adaptiveStage = stageImage();
    // The two modes must paint differently; otherwise the equality checks below could pass merely
    // because the stage ignores the mode.
    EXPECT_FALSE (sameImage (transparentStage, adaptiveStage)) << "the emblem's traces light up in adaptive mode";

    // Opened in adaptive mode, the editor shows it from the first paint.
    editor.reset();
    // A new editor opened with the mode already set must paint the same pixels as one that
    // switched while open, and switching back must restore the transparent picture exactly.
    open();
    EXPECT_EQ (child<juce::Label> (subtitleCaption).getText(), adaptive);
    EXPECT_TRUE (sameImage (stageImage(), adaptiveStage));

    setNormalised (ParameterIDs::widenerMode, 0.0f);
    EXPECT_EQ (child<juce::Label> (subtitleCaption).getText(), transparent);
    EXPECT_TRUE (sameImage (stageImage(), transparentStage));
}

TEST_F (EditorTest, FadersShowTheAmountWhileTheFloorLabelsStayOff)
{
    open();

    struct Case { float amount; const char* text; };
    // The fader's text box shows the amount as a rounded percentage, or "OFF" at zero: 0.375 shows
    // "38%" and 0.006 rounds up to "1%". The separate floor labels read "OFF" whatever the amount.
    const Case cases[] = { { 0.0f, "OFF" }, { 0.375f, "38%" }, { 0.006f, "1%" }, { 1.0f, "100%" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        setNormalised (ParameterIDs::resonanceAmount, c.amount);
        setNormalised (ParameterIDs::harshnessAmount, c.amount);

        // Both faders are checked against the same expected text, since both parameters were set
        // to the same amount.
        for (auto [fader, floor] : { std::pair { resonanceSlider, resonanceFloor }, std::pair { harshnessSlider, harshnessFloor } })
        {
            auto* textBox = textBoxOf (child<juce::Slider> (fader));
            ASSERT_NE (textBox, nullptr);
            EXPECT_EQ (textBox->getText(), c.text);
            EXPECT_EQ (child<juce::Label> (floor).getText(), "OFF");
        }
    }
}

TEST_F (EditorTest, OnlyTheOutputKnobTakesTypedValues)
{
    open();

    for (auto fader : { resonanceSlider, harshnessSlider })
    {
        auto* textBox = textBoxOf (child<juce::Slider> (fader));
        ASSERT_NE (textBox, nullptr);
        EXPECT_FALSE (textBox->isEditable());
    }
    // The width slider has no text box at all; its value is shown only by the separate readout
    // label.
    EXPECT_EQ (textBoxOf (child<juce::Slider> (widthSlider)), nullptr);

    auto* outputBox = textBoxOf (child<juce::Slider> (outputSlider));
    ASSERT_NE (outputBox, nullptr);
    EXPECT_TRUE (outputBox->isEditable());
    // The editable output box must be 20 pixels high.
    EXPECT_EQ (outputBox->getBounds().getHeight(), 20);

    // Typing with synchronous notification passes the text through the slider into the parameter,
    // and raw reads back the plain trim value -4.5.
    outputBox->setText ("-4.5", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (raw (ParameterIDs::outputTrim), -4.5f);
}

// Text boxes are made before the controls join the editor; they must still
// end up in the editor's colours, not JUCE's defaults.
TEST_F (EditorTest, TextBoxesTakeTheEditorsColours)
{
    open();

    // A separate instance of the look-and-feel supplies the expected colours, so the comparison
    // follows its colour scheme rather than fixed values.
    const VesperhazeLookAndFeel look;
    for (auto slider : { resonanceSlider, harshnessSlider, outputSlider })
    {
        auto* textBox = textBoxOf (child<juce::Slider> (slider));
        ASSERT_NE (textBox, nullptr);
        EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId), look.findColour (juce::Slider::textBoxOutlineColourId));
        EXPECT_EQ (textBox->findColour (juce::Label::backgroundColourId), look.findColour (juce::Slider::textBoxBackgroundColourId));
    }
}

TEST_F (EditorTest, DoubleClickOnTheWidthSliderReturnsToTheMiddle)
{
    // Width 0.2 before opening shows as 40%. The assert confirms this, so the later "100%" can
    // only come from the double click.
    setNormalised (ParameterIDs::width, 0.2f);
    open();
    ASSERT_EQ (child<juce::Label> (widthReadout).getText(), "40%");

    auto& slider = child<juce::Slider> (widthSlider);
    // A double click resets the slider to its return value, 0.5, which the readout shows as
    // "100%".
    slider.mouseDoubleClick (mouseEventOn (slider, { 100.0f, 15.0f }, 2));

    EXPECT_FLOAT_EQ (raw (ParameterIDs::width), 0.5f);
    EXPECT_EQ (child<juce::Label> (widthReadout).getText(), "100%");
}

TEST_F (EditorTest, DraggingAcrossTheEmblemSetsTheWidthThroughItsSlider)
{
    open();
    auto& stage = child<FerlStage> (emblem);

    // The outer 8 % of the 651-pixel stage map to the ends.
    stage.mouseDown (mouseEventOn (stage, { 620.0f, 100.0f }, 1));
    // x 620 lies in the right-hand margin. 8 % of 651 is about 52 pixels, so any x right of about
    // 599 maps to full width, shown as "200%".
    EXPECT_FLOAT_EQ (raw (ParameterIDs::width), 1.0f);
    EXPECT_EQ (child<juce::Label> (widthReadout).getText(), "200%");

    // A drag to x 10, inside the left 52-pixel margin, gives width 0. The emblem sets the width
    // through the width slider, so the readout follows as well.
    stage.mouseDrag (mouseEventOn (stage, { 10.0f, 100.0f }, 1));
    EXPECT_FLOAT_EQ (raw (ParameterIDs::width), 0.0f);
    EXPECT_EQ (child<juce::Label> (widthReadout).getText(), "0%");
}

// Each press on the emblem, from mouse down to mouse up, reaches the host as
// one gesture on "width", the way a drag of the width slider does.
TEST_F (EditorTest, EachPressOnTheEmblemIsOneGestureOnTheWidth)
{
    using M = MouseStep;
    // Each case starts a fresh editor at a known width, sends the mouse steps to the emblem, then
    // compares the recorded notifications and the readout.
    struct Case
    {
        const char* action;
        float widthBefore;
        std::vector<MouseStep> steps;
        juce::StringArray expected;
        const char* readoutAfter;
    };

    // Only real changes are reported: a click where the width already is gives begin and end with
    // nothing between. The drag to x 700, beyond the 651-pixel stage, clamps to 1. In the last
    // case the first press moves the width from 1 to 0 as a gesture of its own. The second press,
    // at the same point, changes nothing, and the double click then sends the reset to 0.5.
    const Case cases[] = {
        { "click", 0.5f, { { M::down, 620.0f }, { M::up, 620.0f } },
          { "begin", "value 1", "end" }, "200%" },
        { "drag to and fro", 0.5f, { { M::down, 620.0f }, { M::drag, 10.0f }, { M::drag, 700.0f }, { M::drag, 10.0f }, { M::up, 10.0f } },
          { "begin", "value 1", "value 0", "value 1", "value 0", "end" }, "0%" },
        { "click at the current value", 1.0f, { { M::down, 620.0f }, { M::up, 620.0f } },
          { "begin", "end" }, "200%" },
        // The second press of a double click, the double click and its release.
        { "double click", 0.0f, { { M::down, 10.0f, 2 }, { M::doubleClick, 10.0f, 2 }, { M::up, 10.0f, 2 } },
          { "begin", "value 0.5", "end" }, "100%" },
        // The whole sequence JUCE delivers: the first click is a click of its
        // own, sent before anything can know that a second one follows.
        { "click then double click", 1.0f,
          { { M::down, 10.0f }, { M::up, 10.0f }, { M::down, 10.0f, 2 }, { M::doubleClick, 10.0f, 2 }, { M::up, 10.0f, 2 } },
          { "begin", "value 0", "end", "begin", "value 0.5", "end" }, "100%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        editor.reset();
        setNormalised (ParameterIDs::width, c.widthBefore);
        open();

        // Listening begins after open(), so only what the delivered steps cause is recorded.
        ParameterEvents events (parameter (ParameterIDs::width));
        deliver (child<FerlStage> (emblem), c.steps);

        EXPECT_EQ (events.events, c.expected) << events.events.joinIntoString (", ");
        EXPECT_EQ (child<juce::Label> (widthReadout).getText(), c.readoutAfter);
    }
}

TEST_F (EditorTest, ClosingTheEditorDuringAPressOnTheEmblemEndsItsGesture)
{
    open();
    ParameterEvents events (parameter (ParameterIDs::width));
    deliver (child<FerlStage> (emblem), { { MouseStep::down, 620.0f }, { MouseStep::drag, 10.0f } });

    // Destroying the editor in the middle of a press must close the open gesture. The values
    // before "end" show that the press and the drag had already taken effect.
    editor.reset();
    EXPECT_EQ (events.events, (juce::StringArray { "begin", "value 1", "value 0", "end" }))
        << events.events.joinIntoString (", ");
}

// The editor brings its own tooltip window, so tooltips show in any host and
// in the standalone application.
TEST_F (EditorTest, OwnsTheTooltipWindowThatShowsTheDeltaButtonsTooltip)
{
    open();

    int tooltipWindows = 0;
    // Counts tooltip windows among all children, so a second one would be caught as well as a
    // missing one.
    for (auto* c : editor->getChildren())
        tooltipWindows += dynamic_cast<juce::TooltipWindow*> (c) != nullptr ? 1 : 0;
    EXPECT_EQ (tooltipWindows, 1);

    auto& tooltips = child<juce::TooltipWindow> (tooltipWindow);
    EXPECT_FALSE (tooltips.isVisible()) << "it shows itself only while a tip is up";
    EXPECT_TRUE (tooltips.isAlwaysOnTop());

    // JUCE gives tooltips only while the application is in front: put the
    // editor on screen and give it the focus, as a click into its window does.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    // Installed before touching the desktop, because JUCE's window requests can raise X errors
    // here, and the default handler would end the process.
    XSetErrorHandler (ignoreXError);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->grabFocus();
    // The tips are read only after the process is confirmed to be in front. Otherwise an empty tip
    // could not be told apart from one that is never given.
    ASSERT_TRUE (juce::Process::isForegroundProcess());

    auto& delta = child<juce::TextButton> (deltaButton);
    EXPECT_EQ (tooltips.getTipFor (delta), "Monitor what the suppressor is removing (dry minus wet)");
    // The bypass button has no tooltip, so an empty string is expected.
    EXPECT_EQ (tooltips.getTipFor (child<juce::TextButton> (bypassButton)), "") << "no other control has a tooltip";
}

// On screen the stage paints the background under it and the emblem from its
// cache. Whatever changes (width, mode, bypass, tone protection, the delta
// monitor, the pixel scale), the editor's frame is the one a freshly opened
// editor shows in the same state, and the stage's part of it is exactly what
// the editor and a transparent stage paint there, as a repaint of the stage
// area always drew it. Off screen the stage stays transparent.
TEST_F (EditorTest, OnScreenFramesFollowEveryChangeExactly)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    XSetErrorHandler (ignoreXError);
    // Puts a component on the desktop as its own top-level window and makes it visible; being on
    // screen is what turns the stage opaque in the checks below.
    const auto putOnScreen = [] (juce::Component& c)
    {
        c.addToDesktop (0);
        c.setVisible (true);
    };

    open();
    auto& stage = child<FerlStage> (emblem);
    // The stage reports itself transparent until the editor is on screen.
    EXPECT_FALSE (stage.isOpaque()) << "off screen";
    putOnScreen (*editor);
    EXPECT_TRUE (stage.isOpaque()) << "on screen";

    // Each change is applied on top of all the earlier ones, so later cases run in the accumulated
    // state. scale is the pixel scale passed to the snapshots, so 2 renders twice the pixels per
    // unit.
    struct Change { const char* what; std::function<void()> apply; float scale; };
    const Change changes[] = {
        { "as opened",                [] {},                                                        1.0f },
        { "width 20 %",               [&] { setNormalised (ParameterIDs::width, 0.2f); },           1.0f },
        { "adaptive mode",            [&] { setNormalised (ParameterIDs::widenerMode, 1.0f); },     1.0f },
        { "bypass",                   [&] { setNormalised (ParameterIDs::bypass, 1.0f); },          1.0f },
        { "tone protection engaged",  [&] { setNormalised (ParameterIDs::resonanceAmount, 0.6f);
                                            // prepareToPlay with a resonance amount above zero
                                            // engages the suppressor. The flag is checked false
                                            // before the loop and true after it.
                                            processor.prepareToPlay (48000.0, 512); },              1.0f },
        { "delta monitor",            [&] { setNormalised (ParameterIDs::resonanceDeltaMonitor, 1.0f); }, 1.0f },
        { "twice the pixels",         [] {},                                                        2.0f },
        { "width 90 %, twice",        [&] { setNormalised (ParameterIDs::width, 0.9f); },           2.0f },
        { "one pixel per unit again", [] {},                                                        1.0f },
        { "transparent mode, no bypass", [&] { setNormalised (ParameterIDs::widenerMode, 0.0f);
                                               setNormalised (ParameterIDs::bypass, 0.0f); },       1.0f },
    };
    // The suppressor must start inactive, so that the "tone protection engaged" change is what
    // switches it on.
    ASSERT_TRUE (processor.suppressorActive.load() == false);

    // The same rectangle as the emblem's bounds.
    const juce::Rectangle<int> stageArea { 16, 165, 651, 291 };

    for (const auto& c : changes)
    {
        c.apply();
        // The snapshot includes the editor's own painting, not only its children, and is taken at
        // the change's scale.
        const auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, c.scale);

        // A freshly built editor on the same processor, also on screen, must give an identical
        // frame. Any stale cached emblem or readout in the long-lived editor then shows up as a
        // difference.
        VesperhazeAudioProcessorEditor fresh (processor);
        putOnScreen (fresh);
        EXPECT_TRUE (sameImage (frame, fresh.createComponentSnapshot (fresh.getLocalBounds(), true, c.scale))) << c.what;

        // This editor is never put on screen, so its stage stays transparent and the editor's
        // background shows through; the on-screen stage area must match it pixel for pixel.
        VesperhazeAudioProcessorEditor offScreen (processor);
        EXPECT_TRUE (sameImage (editor->createComponentSnapshot (stageArea, true, c.scale),
                                offScreen.createComponentSnapshot (stageArea, true, c.scale))) << c.what;
    }
    EXPECT_TRUE (processor.suppressorActive.load());

    // As in a host: the editor inside a window of the host's, then taken out.
    editor->removeFromDesktop();
    juce::Component window;
    window.setSize (960, 696);
    putOnScreen (window);
    window.addAndMakeVisible (*editor);
    EXPECT_TRUE (stage.isOpaque()) << "in an on-screen window";
    window.removeChildComponent (editor.get());
    EXPECT_FALSE (stage.isOpaque()) << "taken out of it";
}

TEST_F (EditorTest, PaintsTheBackgroundStretchedAndTheLogoCentredInItsArea)
{
    open();

    // Renders into a transparent ARGB image the size of the editor and returns that image.
    const auto render = [] (auto&& draw)
    {
        juce::Image image (juce::Image::ARGB, 960, 696, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    };

    // The expected picture is rebuilt from the same embedded images: a fill in the background
    // colour, the background image stretched over all 960 by 696, then the logo centred without
    // distortion in a 45 by 30 box at (457, 24).
    const auto background = juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
    const auto logo = juce::ImageFileFormat::loadFrom (BinaryData::ferl_logo_png, (size_t) BinaryData::ferl_logo_pngSize);
    ASSERT_TRUE (background.isValid());
    ASSERT_TRUE (logo.isValid());

    const auto backgroundOnly = render ([&] (juce::Graphics& g)
    {
        g.fillAll (Palette::background);
        g.drawImage (background, { 0.0f, 0.0f, 960.0f, 696.0f }, juce::RectanglePlacement::stretchToFit);
    });
    const auto withLogo = render ([&] (juce::Graphics& g)
    {
        g.drawImageAt (backgroundOnly, 0, 0);
        g.drawImage (logo, { 457.0f, 24.0f, 45.0f, 30.0f }, juce::RectanglePlacement::centred);
    });
    const auto painted = render ([&] (juce::Graphics& g) { editor->paint (g); });

    EXPECT_TRUE (sameImage (painted, withLogo));
    // Guards against a logo that paints nothing. In that case the expected picture and the
    // background-only picture would coincide, and the equality above would pass anyway.
    EXPECT_FALSE (sameImage (painted, backgroundOnly)) << "the logo is missing";
}

TEST_F (EditorTest, ScreenshotOfTheWholeEditor)
{
    open();

    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (snapshot.getWidth(), 960);
    ASSERT_EQ (snapshot.getHeight(), 696);

    // The screenshot is written beside the test executable, in a screenshots folder, so it can be
    // inspected after a run.
    const auto png = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                         .getSiblingFile ("screenshots").getChildFile ("editor.png");
    png.getParentDirectory().createDirectory();
    // Deleted first because a JUCE FileOutputStream opened on an existing file appends to its end
    // rather than replacing it.
    png.deleteFile();
    {
        // The inner scope closes the stream, so the PNG is fully written before the colour check
        // reports its path.
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));
    }

    // More than 1000 distinct colours indicates a fully painted image with images and anti-aliased
    // text rather than flat fills. The file path is printed on failure.
    EXPECT_GT (countColours (snapshot), 1000u) << png.getFullPathName();
}
