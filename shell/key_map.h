#pragma once
// Keyboard keys and controller buttons to the key codes the core takes (Android numbering), so the
// keyboard, pads and TV remotes all go down the same path.

#include <SDL.h>

namespace shell {

// 0 for keys the game does not use.
int keyCodeForSdlKey(SDL_Keycode key);
int keyCodeForControllerButton(SDL_GameControllerButton button);

// Turns one stick axis into a pair of direction keys (e.g. left/right) with a dead zone and hysteresis:
// a direction engages beyond kEngage and lets go only below kRelease, so a stick resting near the edge of
// the dead zone does not chatter.
class StickAxis {
  public:
    static constexpr int kEngage = 16000;  // of 32767
    static constexpr int kRelease = 10000;

    StickAxis(int negativeCode, int positiveCode) : negative_(negativeCode), positive_(positiveCode) {}

    struct Change {
        int released = 0;  // key code to release, 0 none
        int pressed = 0;   // key code to press, 0 none
    };
    // Feed the raw axis value; returns what to release and press (a flick across releases then presses).
    Change update(int value);
    // The key currently held by this axis, 0 none.
    int held() const { return held_; }
    // Lets go (controller unplugged); returns the key to release, 0 none.
    int reset();

  private:
    int negative_, positive_;
    int held_ = 0;
};

}  // namespace shell
