#pragma once
// Turns SDL's events into the game's input (key codes, touches in design points) and the shell's own
// commands (full screen, close, background, foreground). Kept apart from the window so it can be fed
// made-up events in tests.

#include <SDL.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "shell/input_frame.h"
#include "shell/key_map.h"
#include "shell/viewport.h"

namespace shell {

enum class ShellCommand { None, ToggleFullscreen, Quit, Background, Foreground, Resized };

// Where the design area sits in the window right now.
struct WindowGeometry {
    int windowWidth = 0, windowHeight = 0;      // SDL window units (mouse coordinates)
    int drawableWidth = 0, drawableHeight = 0;  // pixels
    Viewport viewport;
};

class SdlInput {
  public:
    // Translates one event: appends the game's input to out and returns the shell command it carries.
    ShellCommand handle(const SDL_Event& e, const WindowGeometry& geometry, std::vector<InputEvent>& out);

    // Releases every held key and ends every touch (focus lost: nothing stays pressed behind the app's back).
    void releaseAll(std::vector<InputEvent>& out);

    // The mouse is touch 0; fingers get ids from 1 in the order they land.
    static constexpr int kMouseTouchId = 0;

    size_t controllerCount() const { return controllers_.size(); }
    // Opens controllers present at start (later ones arrive as events).
    void openControllers();
    void closeControllers();
    ~SdlInput() { closeControllers(); }

  private:
    void keyDown(int code, std::vector<InputEvent>& out);
    void keyUp(int code, std::vector<InputEvent>& out);
    void addController(int deviceIndex);
    void removeController(SDL_JoystickID id, std::vector<InputEvent>& out);

    // A key held from several sources (arrow and pad) is pressed once and released when the last lets go.
    std::map<int, int> keyHolds_;
    std::map<SDL_FingerID, int> fingers_;  // SDL finger -> touch id
    int nextFingerId_ = 1;
    bool mouseDown_ = false;
    struct Pad {
        SDL_GameController* controller = nullptr;
        StickAxis x{21, 22};
        StickAxis y{19, 20};
        std::set<int> buttons;  // codes held by buttons of this pad
    };
    std::map<SDL_JoystickID, Pad> controllers_;
};

}  // namespace shell
