#include "shell/viewport.h"

#include <gtest/gtest.h>

#include "shell/key_map.h"

namespace {

struct FitCase {
    int dw, dh;
    float designW, designH;
    shell::Viewport want;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, DesignAreaIsCentredAndKeepsItsAspect) {
    const auto& c = GetParam();
    auto v = shell::fitViewport(c.dw, c.dh, engine::Size(c.designW, c.designH));
    EXPECT_EQ(v.x, c.want.x);
    EXPECT_EQ(v.y, c.want.y);
    EXPECT_EQ(v.width, c.want.width);
    EXPECT_EQ(v.height, c.want.height);
    EXPECT_NEAR(v.scale, c.want.scale, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Fit,
    ::testing::Values(FitCase{1024, 576, 1024, 576, {0, 0, 1024, 576, 1.0f}},
                      // high-DPI window of 1024x576 points
                      FitCase{2048, 1152, 1024, 576, {0, 0, 2048, 1152, 2.0f}},
                      // taller window: bars above and below
                      FitCase{1024, 768, 1024, 576, {0, 96, 1024, 576, 1.0f}},
                      // wider window: bars left and right
                      FitCase{1920, 576, 1024, 576, {448, 0, 1024, 576, 1.0f}},
                      FitCase{800, 600, 1024, 576, {0, 75, 800, 450, 800.0f / 1024}},
                      // a window squeezed to nothing draws nothing rather than dividing by zero
                      FitCase{0, 0, 1024, 576, {0, 0, 0, 0, 1.0f}}));

TEST(WindowToDesign, CornersAndBarsOnAHighDpiLetterboxedWindow) {
    // Window 1024x768 points, drawable 2048x1536 pixels: 96-point bars top and bottom.
    auto v = shell::fitViewport(2048, 1536, engine::Size(1024, 576));
    auto topLeft = shell::windowToDesign(0, 96, 1024, 768, 2048, 1536, v);
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 576, 1e-3);
    auto bottomRight = shell::windowToDesign(1024, 672, 1024, 768, 2048, 1536, v);
    EXPECT_NEAR(bottomRight.x, 1024, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    auto centre = shell::windowToDesign(512, 384, 1024, 768, 2048, 1536, v);
    EXPECT_NEAR(centre.x, 512, 1e-3);
    EXPECT_NEAR(centre.y, 288, 1e-3);
    // On the top bar: above the design area.
    EXPECT_GT(shell::windowToDesign(10, 10, 1024, 768, 2048, 1536, v).y, 576);
}

TEST(StickAxis, DeadZoneAndHysteresis) {
    shell::StickAxis axis(21, 22);
    struct Step {
        int value, released, pressed;
    };
    const Step steps[] = {
        {5000, 0, 0},     // inside the dead zone
        {15999, 0, 0},    // not yet engaged
        {16000, 0, 22},   // engages right
        {12000, 0, 0},    // still held: above the release point
        {9999, 22, 0},    // lets go
        {12000, 0, 0},    // below the engage point again: nothing
        {-20000, 0, 21},  // left
        {30000, 21, 22},  // a flick across releases left, presses right
        {-9000, 22, 0},   // back inside the release band
    };
    for (const auto& s : steps) {
        auto c = axis.update(s.value);
        EXPECT_EQ(c.released, s.released) << "value " << s.value;
        EXPECT_EQ(c.pressed, s.pressed) << "value " << s.value;
    }
    axis.update(-32768);
    EXPECT_EQ(axis.held(), 21);
    EXPECT_EQ(axis.reset(), 21);
    EXPECT_EQ(axis.held(), 0);
}

TEST(KeyMap, KeyboardAndPadShareTheCodes) {
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_LEFT),
              shell::keyCodeForControllerButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_a), 21);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_d), 22);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_w), 19);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_SPACE), 96);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_ESCAPE), 4);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_BACKSPACE), 4);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_RETURN), 23);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_p), 108);
    EXPECT_EQ(shell::keyCodeForSdlKey(SDLK_F11), 0);  // the shell's own
    EXPECT_EQ(shell::keyCodeForControllerButton(SDL_CONTROLLER_BUTTON_A), 96);
    EXPECT_EQ(shell::keyCodeForControllerButton(SDL_CONTROLLER_BUTTON_START), 108);
    EXPECT_EQ(shell::keyCodeForControllerButton(SDL_CONTROLLER_BUTTON_BACK), 4);
    EXPECT_EQ(shell::keyCodeForControllerButton(SDL_CONTROLLER_BUTTON_X), 0);
}

}  // namespace
