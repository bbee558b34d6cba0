#pragma once
// What the shell hands the game in one frame: the frame's dt and the input events that arrived before it,
// in order. Recordings, replays, bots and the window all speak this.

#include <string>
#include <vector>

namespace shell {

enum class InputKind { KeyDown, KeyUp, TouchBegan, TouchMoved, TouchEnded, TouchCancelled };

struct InputEvent {
    InputKind kind = InputKind::KeyDown;
    int code = 0;        // key code (Android numbering) or touch id
    float x = 0, y = 0;  // touches: design points, origin bottom left

    static InputEvent key(bool down, int code) {
        InputEvent e;
        e.kind = down ? InputKind::KeyDown : InputKind::KeyUp;
        e.code = code;
        return e;
    }
    static InputEvent touch(InputKind kind, int id, float x, float y) {
        InputEvent e;
        e.kind = kind;
        e.code = id;
        e.x = x;
        e.y = y;
        return e;
    }
    bool isKey() const { return kind == InputKind::KeyDown || kind == InputKind::KeyUp; }
    bool operator==(const InputEvent&) const = default;
};

struct InputFrame {
    float dt = 0;
    std::vector<InputEvent> events;
    bool operator==(const InputFrame&) const = default;
};

}  // namespace shell
