/*
 * Translates SDL keys, controller buttons and stick positions into the engine's key codes, with 0
 * meaning no key. The two lookups keep no state, so a press and its release give the same code.
 * The stick axis remembers the code it holds and reports only changes, so its readings must arrive
 * in order.
 */
#include "shell/key_map.h"

#include "engine/keys.h"

namespace shell {

int keyCodeForSdlKey(SDL_Keycode key) {
    using namespace engine;
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
            return kKeyDpadLeft;
        case SDLK_RIGHT:
        case SDLK_d:
            return kKeyDpadRight;
        case SDLK_UP:
        case SDLK_w:
            return kKeyDpadUp;
        case SDLK_DOWN:
        case SDLK_s:
            return kKeyDpadDown;
        // Space is the pad's A: jump in a level, activate in a menu.
        case SDLK_SPACE:
            return kKeyButtonA;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyDpadCenter;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return kKeyBack;
        // Start is the in-level pause and resume.
        case SDLK_p:
            return kKeyButtonStart;
        default:
            return 0;
    }
}

int keyCodeForControllerButton(SDL_GameControllerButton button) {
    using namespace engine;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return kKeyDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return kKeyDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return kKeyDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return kKeyDpadRight;
        case SDL_CONTROLLER_BUTTON_A:
            return kKeyButtonA;
        // B backs out, as TV boxes turn an unused B into the back key.
        case SDL_CONTROLLER_BUTTON_B:
            return kKeyBack;
        case SDL_CONTROLLER_BUTTON_BACK:
            return kKeyBack;
        case SDL_CONTROLLER_BUTTON_START:
            return kKeyButtonStart;
        default:
            return 0;
    }
}

// Engaging takes kEngage, but a held side lets go only inside kRelease; with kRelease the smaller,
// jitter between the two changes nothing.
StickAxis::Change StickAxis::update(int value) {
    Change c;
    int want = held_;
    if (held_ == 0) {
        if (value >= kEngage)
            want = positive_;
        else if (value <= -kEngage)
            want = negative_;
    } else if (held_ == positive_) {
        // The opposite side is tested first: a full swing also passes the release test, which
        // would delay the new press to a later reading.
        if (value <= -kEngage)
            want = negative_;
        else if (value < kRelease)
            want = 0;
    } else {
        if (value >= kEngage)
            want = positive_;
        else if (value > -kRelease)
            want = 0;
    }
    // A swing from positive to negative in one reading gives released = positive_ and pressed =
    // negative_ together.
    if (want != held_) {
        c.released = held_;
        c.pressed = want;
        held_ = want;
    }
    return c;
}

// Returns the code that was held, so the caller can release it; at rest, or when called again, it
// returns 0.
int StickAxis::reset() {
    int r = held_;
    held_ = 0;
    return r;
}

}  // namespace shell
