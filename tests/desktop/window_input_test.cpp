/*
 * Feeds hand-built SDL events to a WindowInput and compares what a running scene's listeners
 * receive, logged as strings, with the exact list expected. An event travels through
 * WindowInput::handle to the global Director's dispatcher and comes back into the fixture's log.
 * Lifecycle hooks and the host's close event go to lists local to their tests, apart from the
 * game's log. Because whole lists are compared, an event that should have produced nothing shows
 * up as an extra line.
 */
#include "WindowInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesktopHost.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Node.h"

using namespace petal;
using mivo::WindowInput;

namespace {

// A running scene with one fixed-priority touch listener and a key listener that log what the
// game would see.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* d = Director::getInstance();
        // The Director is shared by every test in the process, so it is reset before the size and
        // the scene are set.
        d->reset();
        d->setWinSize(Size{720, 1280});
        d->runWithScene(Scene::create());
        auto touch = TouchListener::create();
        // The listeners capture this fixture by pointer and write to its log, so they must not be
        // called once the fixture is gone.
        touch->onTouchBegan = [this](Touch* t, Event*) {
            add("began", t->getLocation());
            // The listener accepts the touch here, and the tests go on to expect its moved, ended
            // or cancelled lines.
            return true;
        };
        touch->onTouchMoved = [this](Touch* t, Event*) { add("moved", t->getLocation()); };
        touch->onTouchEnded = [this](Touch* t, Event*) { add("ended", t->getLocation()); };
        touch->onTouchCancelled = [this](Touch*, Event*) { log.push_back("cancelled"); };
        d->getEventDispatcher()->addListenerWithFixedPriority(touch, -1);
        auto keys = KeyboardListener::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) { log.push_back("press " + std::to_string(int(k))); };
        keys->onKeyReleased = [this](KeyCode k, Event*) { log.push_back("release " + std::to_string(int(k))); };
        d->getEventDispatcher()->addKeyboardListener(keys, nullptr);
    }
    // gtest destroys the fixture after this, so the singleton is reset while the log that the
    // listeners point to still exists.
    void TearDown() override { Director::getInstance()->reset(); }

    void add(const char* what, Vec2 p) {
        char buf[64];
        // %g prints no trailing zeros: 20.0 is logged as 20, which keeps the expected strings
        // exact and short.
        std::snprintf(buf, sizeof buf, "%s %g,%g", what, p.x, p.y);
        log.push_back(buf);
    }

    // SDL_Event is a union whose members all begin with the type, so setting the type and then the
    // button's own fields keeps both.
    static SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event motion(int x, int y, Uint32 state) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        // A mask of the buttons held during the motion, such as SDL_BUTTON_LMASK, and not a button
        // number as in button().
        e.motion.state = state;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}  // namespace

// Window pixels are doubled to logical ones and y is then flipped: 10,20 becomes 20,40 and is
// logged as 20,1240, since 1280 - 40 = 1240. The right button leaves no line.
TEST_F(WindowInputTest, TheMouseIsTheTouchInLogicalYUpPixels) {
    WindowInput input(720, 1280, nullptr, {});
    input.setWindowSize(360, 640);  // the window shows the game at half size
    input.handle(button(SDL_MOUSEBUTTONDOWN, 10, 20));
    input.handle(motion(30, 40, 0));  // no button held: no touch phase
    input.handle(motion(30, 40, SDL_BUTTON_LMASK));
    input.handle(button(SDL_MOUSEBUTTONUP, 50, 60));
    input.handle(button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
    EXPECT_EQ(log, (Log{"began 20,1240", "moved 60,1200", "ended 100,1160"}));
}

// The 6 is the listener's key code as an integer. Both keys must give the same pair of lines, and
// the A key at the end must add none.
TEST_F(WindowInputTest, EscapeBackspaceAndBackAreTheBackKey) {
    WindowInput input(720, 1280, nullptr, {});
    input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat is not a new press
    input.handle(key(SDL_KEYUP, SDLK_ESCAPE));
    input.handle(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    input.handle(key(SDL_KEYUP, SDLK_BACKSPACE));
    input.handle(key(SDL_KEYDOWN, SDLK_a));
    EXPECT_EQ(log, (Log{"press 6", "release 6", "press 6", "release 6"}));
}

// Follows one press through a minimise: the cancel takes the place of the end, and a repeated
// minimise or restore runs no hook a second time. Without a setWindowSize call the mouse is not
// scaled, so y 100 is logged as 1180.
TEST_F(WindowInputTest, MinimisingGoesToTheBackgroundOnceAndCancelsAPress) {
    std::vector<std::string> hooks;
    WindowInput input(720, 1280, nullptr,
                      WindowInput::Hooks{[&] { hooks.push_back("background"); }, [&] { hooks.push_back("foreground"); },
                                         [&] { hooks.push_back("quit"); }});
    input.handle(button(SDL_MOUSEBUTTONDOWN, 100, 100));
    input.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    input.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(input.isMinimized());
    input.handle(button(SDL_MOUSEBUTTONUP, 100, 100));  // the press was cancelled: no end
    input.handle(window(SDL_WINDOWEVENT_RESTORED));
    input.handle(window(SDL_WINDOWEVENT_RESTORED));  // restoring from maximised is not a return
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.handle(quit);
    EXPECT_EQ(hooks, (Log{"background", "foreground", "quit"}));
    EXPECT_EQ(log, (Log{"began 100,1180", "cancelled"}));
}

TEST_F(WindowInputTest, PressesOnTheHostOverlaysNeverReachTheGame) {
    mivo::DesktopHostConfig config;
    config.window = true;
    std::vector<std::string> events;
    mivo::DesktopHostEvents hostEvents;
    hostEvents.interstitialCloseComplete = [&] { events.push_back("closed"); };
    // The host gets callbacks that write to events and the input gets a plain pointer to the host,
    // so they are declared in that order and destroyed in reverse.
    mivo::DesktopHost host(config, hostEvents);
    host.callStaticVoid(kMivoHostHelperClass, "showInterstitial", kSigVoid);
    WindowInput input(720, 1280, &host, {});
    // This whole gesture belongs to the interstitial: it closes it once and leaves the game's log
    // empty. The same press repeated afterwards finds no overlay and does reach the game, at y
    // 1280 - 300 = 980.
    input.handle(button(SDL_MOUSEBUTTONDOWN, 300, 300));
    input.handle(motion(310, 310, SDL_BUTTON_LMASK));
    input.handle(button(SDL_MOUSEBUTTONUP, 310, 310));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(events, (Log{"closed"}));
    input.handle(button(SDL_MOUSEBUTTONDOWN, 300, 300));
    EXPECT_EQ(log, (Log{"began 300,980"}));
}

// A wide window plays the game in its 9:16 frame (1280 x 720: 405 wide from x 437); the mouse is
// mapped into the frame, and a press on a bar goes nowhere, nor do its moves and its release.
TEST_F(WindowInputTest, AWideWindowMapsTheMouseIntoTheGameFrame) {
    struct Case {
        const char* what;
        int windowW, windowH;  // the window on screen, for the 1280 x 720 logical one
        std::vector<SDL_Event> events;
        Log expected;
    };
    // In the frame, x loses the 437 offset and y is flipped in 720: 447,100 gives 10,620. A drag
    // is clamped to 0..404, so 1100 gives 404, and a release at 0,900 gives 0,1. At half size the
    // mouse is doubled first: 320,180 becomes 640,360 and then 203,360.
    const Case cases[] = {
        {"a press inside the frame", 1280, 720,
         {button(SDL_MOUSEBUTTONDOWN, 447, 100), button(SDL_MOUSEBUTTONUP, 447, 100)},
         {"began 10,620", "ended 10,620"}},
        {"the frame's last pixel", 1280, 720,
         {button(SDL_MOUSEBUTTONDOWN, 841, 719), button(SDL_MOUSEBUTTONUP, 841, 719)},
         {"began 404,1", "ended 404,1"}},
        {"a press on the left bar", 1280, 720,
         {button(SDL_MOUSEBUTTONDOWN, 100, 100), motion(500, 100, SDL_BUTTON_LMASK),
          button(SDL_MOUSEBUTTONUP, 500, 100)},
         {}},
        {"a press on the right bar", 1280, 720,
         {button(SDL_MOUSEBUTTONDOWN, 842, 300), button(SDL_MOUSEBUTTONUP, 842, 300)},
         {}},
        {"a drag out of the frame stays at its edge", 1280, 720,
         {button(SDL_MOUSEBUTTONDOWN, 800, 360), motion(1100, 360, SDL_BUTTON_LMASK),
          button(SDL_MOUSEBUTTONUP, 0, 900)},
         {"began 363,360", "moved 404,360", "ended 0,1"}},
        {"a window shown at half size", 640, 360,
         {button(SDL_MOUSEBUTTONDOWN, 320, 180), button(SDL_MOUSEBUTTONUP, 100, 180)},
         {"began 203,360", "ended 0,360"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // A new input for each case, so a press left open or ignored in one case cannot affect the
        // next.
        WindowInput input(1280, 720, nullptr, {});
        input.setFrame(mivo::GameFrame::forWindow(1280, 720));
        input.setWindowSize(c.windowW, c.windowH);
        for (const SDL_Event& e : c.events) input.handle(e);
        EXPECT_EQ(log, c.expected);
    }
}
