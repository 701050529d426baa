// Starts the built standalone application on the current X display, waits for
// its window, grabs a screenshot of it and closes it the way a window manager
// does (WM_DELETE_WINDOW), expecting a clean exit that saves its settings.
// Runs under xvfb-run; without a display it skips itself.

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto windowTimeout = std::chrono::seconds (30);
constexpr auto exitTimeout = std::chrono::seconds (20);

juce::File buildFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

// The application under a fresh HOME, so that its settings file (under
// ~/.config) starts empty and never touches the user's own.
class StandaloneApp
{
public:
    explicit StandaloneApp (const juce::File& home)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string (*e).rfind ("HOME=", 0) != 0)
                env.emplace_back (*e);
        env.push_back ("HOME=" + home.getFullPathName().toStdString());

        std::vector<char*> envp;
        for (auto& s : env)
            envp.push_back (s.data());
        envp.push_back (nullptr);

        std::string path = VESPERHAZE_STANDALONE_BINARY;
        char* argv[] = { path.data(), nullptr };

        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            pid = 0;
    }

    ~StandaloneApp()
    {
        if (running())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }
    bool running() const { return pid > 0 && ! exitStatus.has_value(); }

    // The wait status once the process has ended, or nothing after the timeout.
    std::optional<int> waitForExit (Clock::duration timeout)
    {
        const auto deadline = Clock::now() + timeout;

        while (running() && Clock::now() < deadline)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
                exitStatus = status;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return exitStatus;
    }

    void signal (int sig) const { kill (pid, sig); }

private:
    pid_t pid = 0;
    std::optional<int> exitStatus;
};

struct DisplayCloser { void operator() (Display* d) const { XCloseDisplay (d); } };
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

Window findTopLevelWindow (Display* display, const char* title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XTextProperty name {};
        if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
        {
            XWindowAttributes attributes {};
            if (std::string (reinterpret_cast<const char*> (name.value), name.nitems) == title
                && XGetWindowAttributes (display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                found = children[i];

            XFree (name.value);
        }
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

juce::Image grabWindow (Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    auto* ximage = XGetImage (display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                              AllPlanes, ZPixmap);
    if (ximage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    const auto shift = [] (unsigned long mask) { int s = 0; while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++s; } return s; };

    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (ximage, x, y);
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & ximage->red_mask) >> shift (ximage->red_mask)),
                                                  (juce::uint8) ((pixel & ximage->green_mask) >> shift (ximage->green_mask)),
                                                  (juce::uint8) ((pixel & ximage->blue_mask) >> shift (ximage->blue_mask))));
        }
    }

    XDestroyImage (ximage);
    return image;
}

size_t countColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size();
}
}

class Standalone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";

        display.reset (XOpenDisplay (nullptr));
        ASSERT_NE (display, nullptr);

        // JUCE looks up the window-manager protocol atoms only if they already
        // exist; on a bare server without a window manager, create them first.
        wmProtocols = XInternAtom (display.get(), "WM_PROTOCOLS", False);
        wmDeleteWindow = XInternAtom (display.get(), "WM_DELETE_WINDOW", False);

        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesperhaze-home", {});
        ASSERT_TRUE (home.createDirectory());

        app = std::make_unique<StandaloneApp> (home);
        ASSERT_TRUE (app->started());

        for (const auto deadline = Clock::now() + windowTimeout; window == 0 && Clock::now() < deadline && app->running();)
        {
            window = findTopLevelWindow (display.get(), "Vesperhaze");
            if (window == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        ASSERT_NE (window, 0u) << "no window titled Vesperhaze appeared";
    }

    void TearDown() override
    {
        app.reset();
        if (home != juce::File())
            home.deleteRecursively();
    }

    void requestClose() const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) wmDeleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display.get(), window, False, NoEventMask, &event);
        XFlush (display.get());
    }

    DisplayPtr display;
    Atom wmProtocols = 0, wmDeleteWindow = 0;
    juce::File home;
    std::unique_ptr<StandaloneApp> app;
    Window window = 0;
};

TEST_F (Standalone, ShowsItsWindowAndClosesCleanly)
{
    // Give the first paint time to reach the screen, then grab it.
    juce::Image screenshot;
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        screenshot = grabWindow (display.get(), window);
        if (screenshot.isValid() && countColours (screenshot) > 16)
            break;
    }
    ASSERT_TRUE (screenshot.isValid());

    const auto png = buildFolder().getChildFile ("screenshots").getChildFile ("standalone.png");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (screenshot, out));
    }

    EXPECT_GT (countColours (screenshot), 16u) << "the window looks blank: " << png.getFullPathName();

    requestClose();
    const auto status = app->waitForExit (exitTimeout);
    ASSERT_TRUE (status.has_value()) << "the application ignored its window's close request";
    ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status);
    EXPECT_EQ (WEXITSTATUS (*status), 0);

    // A clean shutdown writes the settings file, with the plug-in's state in it.
    const auto settingsFile = home.getChildFile (".config").getChildFile ("Vesperhaze.settings");
    ASSERT_TRUE (settingsFile.existsAsFile());
    const auto settings = juce::parseXML (settingsFile);
    ASSERT_NE (settings, nullptr);
    EXPECT_NE (settings->getChildByAttribute ("name", "filterState"), nullptr);
}

// The editor's own tooltip window shows the delta button's tooltip when the
// mouse rests on the button, left of and below the pointer (JUCE places a tip
// that way in the upper right of its parent).
TEST_F (Standalone, ShowsTheDeltaButtonsTooltipWhenTheMouseRestsOnIt)
{
    const auto settled = [this]
    {
        juce::Image image;
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            image = grabWindow (display.get(), window);
            if (image.isValid() && countColours (image) > 16)
                break;
        }
        return image;
    };

    const auto moveMouseTo = [this] (juce::Point<int> p)
    {
        XWarpPointer (display.get(), None, window, 0, 0, 0, 0, p.x, p.y);
        XFlush (display.get());
    };

    // Once the window shows the editor: the 960 x 696 editor fills its bottom,
    // inside an equal border.
    const auto shown = settled();
    ASSERT_GE (shown.getWidth(), 960);
    ASSERT_GE (shown.getHeight(), 696);
    const int border = (shown.getWidth() - 960) / 2;
    const juce::Point<int> editorOrigin { border, shown.getHeight() - border - 696 };
    const auto deltaCentre = editorOrigin + juce::Point<int> { 766 + 45, 115 + 11 };

    // The application in front (JUCE shows tips only then), the mouse at rest
    // on an empty part of the panel, then on the button.
    XSetInputFocus (display.get(), window, RevertToParent, CurrentTime);
    moveMouseTo (editorOrigin + juce::Point<int> { 300, 600 });
    const auto before = settled();
    moveMouseTo (deltaCentre);

    // Where the tip appears, clear of the delta button and the quality box.
    const juce::Rectangle<int> tipArea { deltaCentre.x - 200, deltaCentre.y + 8, 140, 10 };

    const auto changedPixels = [&] (const juce::Image& image)
    {
        int changed = 0;
        for (int y = tipArea.getY(); y < tipArea.getBottom(); ++y)
            for (int x = tipArea.getX(); x < tipArea.getRight(); ++x)
                changed += image.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
        return changed;
    };

    int changed = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds (10); changed < tipArea.getWidth() && Clock::now() < deadline;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        changed = changedPixels (grabWindow (display.get(), window));
    }
    EXPECT_GE (changed, tipArea.getWidth()) << "no tooltip appeared beside the delta button";
}

TEST_F (Standalone, EndsOnSigtermWithoutCrashing)
{
    app->signal (SIGTERM);
    const auto status = app->waitForExit (exitTimeout);
    ASSERT_TRUE (status.has_value()) << "still running after SIGTERM";

    // JUCE installs no SIGTERM handler, so the default action ends the process
    // by that signal; a crash signal (SIGSEGV, SIGABRT) or an error code is a fault.
    const bool endedBySigterm = WIFSIGNALED (*status) && WTERMSIG (*status) == SIGTERM;
    const bool exitedCleanly = WIFEXITED (*status) && WEXITSTATUS (*status) == 0;
    EXPECT_TRUE (endedBySigterm || exitedCleanly);
}
