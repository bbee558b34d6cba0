#include "shell/sdl_input.h"

#include <gtest/gtest.h>

using shell::InputEvent;
using shell::InputKind;
using shell::ShellCommand;

namespace {

class SdlInputTest : public ::testing::Test {
  protected:
    SdlInputTest() {
        // A 1024x768 window (points) on a 2x drawable: bars of 96 points above and below the design area.
        g.windowWidth = 1024;
        g.windowHeight = 768;
        g.drawableWidth = 2048;
        g.drawableHeight = 1536;
        g.viewport = shell::fitViewport(2048, 1536, engine::Size(1024, 576));
    }

    std::vector<InputEvent> feed(const SDL_Event& e, ShellCommand* cmd = nullptr) {
        std::vector<InputEvent> out;
        ShellCommand c = input.handle(e, g, out);
        if (cmd) *cmd = c;
        return out;
    }
    static SDL_Event key(bool down, SDL_Keycode k, Uint16 mod = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    shell::WindowGeometry g;
    shell::SdlInput input;
};

TEST_F(SdlInputTest, KeysArePressedOnceWhateverTheSourceAndRepeats) {
    EXPECT_EQ(feed(key(true, SDLK_RIGHT)), (std::vector{InputEvent::key(true, 22)}));
    // Auto-repeat and a second key with the same meaning press nothing more.
    EXPECT_TRUE(feed(key(true, SDLK_RIGHT, 0, true)).empty());
    EXPECT_TRUE(feed(key(true, SDLK_d)).empty());
    // The first to let go does not release what the other still holds.
    EXPECT_TRUE(feed(key(false, SDLK_RIGHT)).empty());
    EXPECT_EQ(feed(key(false, SDLK_d)), (std::vector{InputEvent::key(false, 22)}));
    // A release without a press (focus came back with the key down) is dropped.
    EXPECT_TRUE(feed(key(false, SDLK_LEFT)).empty());
}

TEST_F(SdlInputTest, FullScreenKeysAreTheShellsOwn) {
    ShellCommand c;
    EXPECT_TRUE(feed(key(true, SDLK_F11), &c).empty());
    EXPECT_EQ(c, ShellCommand::ToggleFullscreen);
    EXPECT_TRUE(feed(key(true, SDLK_RETURN, KMOD_LALT), &c).empty());
    EXPECT_EQ(c, ShellCommand::ToggleFullscreen);
    // Plain Enter selects.
    EXPECT_EQ(feed(key(true, SDLK_RETURN), &c), (std::vector{InputEvent::key(true, 23)}));
    EXPECT_EQ(c, ShellCommand::None);
}

TEST_F(SdlInputTest, MouseIsTouchZeroInDesignPoints) {
    auto down = feed(mouse(SDL_MOUSEBUTTONDOWN, 512, 96));  // top centre of the design area
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].kind, InputKind::TouchBegan);
    EXPECT_EQ(down[0].code, 0);
    EXPECT_NEAR(down[0].x, 512, 1e-3);
    EXPECT_NEAR(down[0].y, 576, 1e-3);
    auto move = feed(mouse(SDL_MOUSEMOTION, 0, 672));
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0].kind, InputKind::TouchMoved);
    EXPECT_NEAR(move[0].x, 0, 1e-3);
    EXPECT_NEAR(move[0].y, 0, 1e-3);
    EXPECT_EQ(feed(mouse(SDL_MOUSEBUTTONUP, 0, 672)).at(0).kind, InputKind::TouchEnded);
    // Motion with no button held is not a touch.
    EXPECT_TRUE(feed(mouse(SDL_MOUSEMOTION, 5, 5)).empty());
}

TEST_F(SdlInputTest, FingersAreSeparateTouches) {
    auto a = feed(finger(SDL_FINGERDOWN, 100, 0.5f, 0.5f));
    auto b = feed(finger(SDL_FINGERDOWN, 200, 0.25f, 0.5f));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NE(a[0].code, b[0].code);
    EXPECT_NE(a[0].code, 0);  // 0 is the mouse's
    EXPECT_NEAR(a[0].x, 512, 1e-3);
    EXPECT_NEAR(a[0].y, 288, 1e-3);
    auto upA = feed(finger(SDL_FINGERUP, 100, 0.5f, 0.5f));
    ASSERT_EQ(upA.size(), 1u);
    EXPECT_EQ(upA[0].code, a[0].code);
    EXPECT_EQ(upA[0].kind, InputKind::TouchEnded);
    // A finger we never saw land is ignored.
    EXPECT_TRUE(feed(finger(SDL_FINGERMOTION, 300, 0.1f, 0.1f)).empty());
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverythingAndGoesToTheBackground) {
    feed(key(true, SDLK_LEFT));
    feed(mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ShellCommand c;
    auto out = feed(e, &c);
    EXPECT_EQ(c, ShellCommand::Background);
    EXPECT_NE(std::find(out.begin(), out.end(), InputEvent::key(false, 21)), out.end());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().kind, InputKind::TouchCancelled);
    // Nothing is left held: the next release is not sent again.
    EXPECT_TRUE(feed(key(false, SDLK_LEFT)).empty());

    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    feed(e, &c);
    EXPECT_EQ(c, ShellCommand::Foreground);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    feed(e, &c);
    EXPECT_EQ(c, ShellCommand::Quit);
}

TEST_F(SdlInputTest, EventsOfUnknownControllersAreIgnored) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 42;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    EXPECT_TRUE(feed(e).empty());
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 42;
    EXPECT_TRUE(feed(e).empty());
}

}  // namespace
