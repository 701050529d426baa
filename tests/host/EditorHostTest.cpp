// Opens and closes the plug-in's editor through JUCE's VST3 hosting, in a real
// top-level window on the X display (xvfb-run), as a DAW does.

#include "tests/host/HostFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <malloc.h>
#include <set>

namespace
{
// Without a window manager, some of JUCE's requests (atoms of WM protocols)
// fail; the default handler would end the process on the first error.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

struct DisplayCloser { void operator() (Display* d) const { XCloseDisplay (d); } };

int countWindows (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    int total = (int) count;
    for (unsigned int i = 0; i < count; ++i)
        total += countWindows (display, children[i]);

    if (children != nullptr)
        XFree (children);

    return total;
}

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A top-level window holding the hosted editor, as a host's plug-in window does.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
    {
        addAndMakeVisible (editor);
        setSize (juce::jmax (1, editor.getWidth()), juce::jmax (1, editor.getHeight()));
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override { removeFromDesktop(); }
};

class EditorHost : public HostFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";

        XSetErrorHandler (ignoreXError);
        display.reset (XOpenDisplay (nullptr));
        ASSERT_NE (display, nullptr);

        plugin = load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        pumpMessages (50);
    }

    int windowsOnScreen() const
    {
        XSync (display.get(), False);
        return countWindows (display.get(), DefaultRootWindow (display.get()));
    }

    // Opens the editor in a window, lets it show, and closes it again; returns
    // the editor's size while it was open.
    juce::Rectangle<int> openAndClose (int showMs, juce::Image* screenshot = nullptr)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return {};

        juce::Rectangle<int> bounds;
        {
            HostWindow window (*editor);
            pumpMessages (showMs);
            bounds = editor->getLocalBounds();

            if (screenshot != nullptr)
                *screenshot = grab ((Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());

            window.removeChildComponent (editor.get());
            editor.reset();
        }
        pumpMessages (50);
        return bounds;
    }

    juce::Image grab (Window window) const
    {
        XSync (display.get(), False);
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display.get(), window, &attributes) == 0)
            return {};

        auto* ximage = XGetImage (display.get(), window, 0, 0, (unsigned int) attributes.width,
                                  (unsigned int) attributes.height, AllPlanes, ZPixmap);
        if (ximage == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (ximage, x, y)).withAlpha ((juce::uint8) 255));

        XDestroyImage (ximage);
        return image;
    }

    std::unique_ptr<Display, DisplayCloser> display;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
}

TEST_F (EditorHost, OpensAndClosesTheEditorInAWindow)
{
    ASSERT_TRUE (plugin->hasEditor());

    juce::Image screenshot;
    const auto bounds = openAndClose (300, &screenshot);

    EXPECT_FALSE (bounds.isEmpty());
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // What the X server showed while the editor was open: the plug-in's own drawing.
    ASSERT_TRUE (screenshot.isValid());
    std::set<juce::uint32> colours;
    for (int y = 0; y < screenshot.getHeight(); y += 2)
        for (int x = 0; x < screenshot.getWidth(); x += 2)
            colours.insert (screenshot.getPixelAt (x, y).getARGB());

    const auto png = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                         .getSiblingFile ("screenshots").getChildFile ("hosted-editor.png");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (screenshot, out);

    EXPECT_GT (colours.size(), 16u) << "the hosted editor looks blank: " << png.getFullPathName();
}

TEST_F (EditorHost, RepeatedOpeningLeaksNeitherWindowsNorMemory)
{
    // The first opening connects to the X server (JUCE keeps a hidden window
    // per connection); the first few fill the caches that keep for good.
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE (openAndClose (50).isEmpty());

    const int windowsBefore = windowsOnScreen();
    const auto heapBefore = heapInUse();

    constexpr int openings = 10;
    for (int i = 0; i < openings; ++i)
        ASSERT_FALSE (openAndClose (50).isEmpty());

    EXPECT_EQ (windowsOnScreen(), windowsBefore) << "a window outlived its editor";

    // Each opening builds its fonts anew from the embedded data, and JUCE's
    // glyph and text-layout caches keep the most recently used of them alive
    // up to their fixed sizes: while they fill, the heap grows by up to about
    // half a megabyte per opening, then stops. A leaked editor would keep its decoded pictures,
    // over 14 MB (the background alone is 1920 x 1392 pixels).
    const auto growth = (long long) heapInUse() - (long long) heapBefore;
    EXPECT_LT (growth, openings * 1024ll * 1024) << "heap grew by " << growth << " bytes over " << openings << " openings";
}
