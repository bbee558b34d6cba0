#include "shell/sdl_input.h"

#include "engine/keys.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace shell {

void SdlInput::keyDown(int code, std::vector<InputEvent>& out) {
    // Code 0 stands for a key without a mapping.
    if (code == 0) return;
    // Only the step from 0 to 1 holds is a press. An arrow key and a stick giving the same code
    // count 1, then 2, and send one event.
    if (keyHolds_[code]++ == 0) out.push_back(InputEvent::key(true, code));
}

void SdlInput::keyUp(int code, std::vector<InputEvent>& out) {
    auto it = keyHolds_.find(code);
    // A release without a counted hold is dropped, for example when the key was let go after
    // releaseAll() had already reported it.
    if (code == 0 || it == keyHolds_.end()) return;
    // With two holders the first release takes 2 to 1 and stays silent; the second reaches 0 and
    // is sent.
    if (--it->second <= 0) {
        keyHolds_.erase(it);
        out.push_back(InputEvent::key(false, code));
    }
}

void SdlInput::releaseAll(std::vector<InputEvent>& out) {
    for (const auto& [code, n] : keyHolds_)
        out.push_back(InputEvent::key(false, code));
    keyHolds_.clear();
    // The keys were released above, so what the pads hand back is not sent again. Their state
    // still has to be emptied, or a later button release would take away a hold that some other
    // device has.
    for (auto& [id, pad] : controllers_) {
        pad.x.reset();
        pad.y.reset();
        pad.buttons.clear();
    }
    // Last positions are not kept, so a cancelled touch carries 0,0, which is no real place.
    for (const auto& [finger, id] : fingers_)
        out.push_back(InputEvent::touch(InputKind::TouchCancelled, id, 0, 0));
    fingers_.clear();
    if (mouseDown_) out.push_back(InputEvent::touch(InputKind::TouchCancelled, kMouseTouchId, 0, 0));
    mouseDown_ = false;
}

void SdlInput::openControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) addController(i);
}

void SdlInput::closeControllers() {
    for (auto& [id, pad] : controllers_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    // Clearing the map makes a second call harmless; the destructor calls this too.
    controllers_.clear();
}

void SdlInput::addController(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        engine::log("controller %d: cannot open: %s", deviceIndex, SDL_GetError());
        return;
    }
    // The device index only serves to open the pad. Later events name it by instance id, so that
    // is the map's key.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (controllers_.count(id)) {
        // Opening a pad twice yields the same counted object, so this close only drops the extra
        // reference.
        SDL_GameControllerClose(c);  // already open (announced at start and by event)
        return;
    }
    controllers_[id].controller = c;
    const char* name = SDL_GameControllerName(c);
    engine::log("controller connected: %s", name ? name : "unnamed");
}

void SdlInput::removeController(SDL_JoystickID id, std::vector<InputEvent>& out) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    // Whatever the pad held is let go, or the ball would roll on by itself.
    Pad& pad = it->second;
    // Letting go through keyUp() respects the hold count: a direction also held on the keyboard
    // stays pressed.
    if (int k = pad.x.reset()) keyUp(k, out);
    if (int k = pad.y.reset()) keyUp(k, out);
    for (int code : pad.buttons)
        keyUp(code, out);
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    controllers_.erase(it);
    engine::log("controller disconnected");
}

namespace {
engine::Vec2 toDesign(float wx, float wy, const WindowGeometry& g) {
    return windowToDesign(wx, wy, g.windowWidth, g.windowHeight, g.drawableWidth, g.drawableHeight,
                          g.viewport);
}
}  // namespace

ShellCommand SdlInput::handle(const SDL_Event& e, const WindowGeometry& g, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_QUIT:
            return ShellCommand::Quit;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return ShellCommand::Quit;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    releaseAll(out);
                    return ShellCommand::Background;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    return ShellCommand::Foreground;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    return ShellCommand::Resized;
                default:
                    return ShellCommand::None;
            }
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
                return e.key.repeat ? ShellCommand::None : ShellCommand::ToggleFullscreen;
            }
            if (e.key.repeat) return ShellCommand::None;  // a held key is one press
            keyDown(keyCodeForSdlKey(k), out);
            return ShellCommand::None;
        }
        case SDL_KEYUP:
            keyUp(keyCodeForSdlKey(e.key.keysym.sym), out);
            return ShellCommand::None;

        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send emulated mouse events; their fingers already count.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return ShellCommand::None;
            if (!mouseDown_) {
                mouseDown_ = true;
                auto p = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y), g);
                out.push_back(InputEvent::touch(InputKind::TouchBegan, kMouseTouchId, p.x, p.y));
            }
            return ShellCommand::None;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return ShellCommand::None;
            {
                auto p = toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), g);
                out.push_back(InputEvent::touch(InputKind::TouchMoved, kMouseTouchId, p.x, p.y));
            }
            return ShellCommand::None;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                return ShellCommand::None;
            mouseDown_ = false;
            {
                auto p = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y), g);
                out.push_back(InputEvent::touch(InputKind::TouchEnded, kMouseTouchId, p.x, p.y));
            }
            return ShellCommand::None;

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are normalised to the window.
            float wx = e.tfinger.x * static_cast<float>(g.windowWidth);
            float wy = e.tfinger.y * static_cast<float>(g.windowHeight);
            auto p = toDesign(wx, wy, g);
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) return ShellCommand::None;
                int id = nextFingerId_++;
                if (nextFingerId_ > 1000000) nextFingerId_ = 1;
                fingers_[e.tfinger.fingerId] = id;
                // A touch screen in use: the game shows its on-screen controls from now on.
                engine::platform().noteTouchSeen();
                out.push_back(InputEvent::touch(InputKind::TouchBegan, id, p.x, p.y));
            } else if (it != fingers_.end()) {
                bool up = e.type == SDL_FINGERUP;
                out.push_back(InputEvent::touch(up ? InputKind::TouchEnded : InputKind::TouchMoved,
                                                it->second, p.x, p.y));
                if (up) fingers_.erase(it);
            }
            return ShellCommand::None;
        }

        case SDL_CONTROLLERDEVICEADDED:
            addController(e.cdevice.which);
            return ShellCommand::None;
        case SDL_CONTROLLERDEVICEREMOVED:
            removeController(e.cdevice.which, out);
            return ShellCommand::None;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = controllers_.find(e.cbutton.which);
            int code = keyCodeForControllerButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (it == controllers_.end() || code == 0) return ShellCommand::None;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                if (it->second.buttons.insert(code).second) keyDown(code, out);
            } else if (it->second.buttons.erase(code)) {
                keyUp(code, out);
            }
            return ShellCommand::None;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = controllers_.find(e.caxis.which);
            if (it == controllers_.end()) return ShellCommand::None;
            StickAxis* axis = nullptr;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) axis = &it->second.x;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) axis = &it->second.y;  // SDL: down is positive
            if (!axis) return ShellCommand::None;
            auto c = axis->update(e.caxis.value);
            if (c.released) keyUp(c.released, out);
            if (c.pressed) keyDown(c.pressed, out);
            return ShellCommand::None;
        }
        default:
            return ShellCommand::None;
    }
}

}  // namespace shell
