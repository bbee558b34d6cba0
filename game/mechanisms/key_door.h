#pragma once
// A locked door of the caves with one or more keys lying about: touching any key sends all of them flying
// into the lock, the door fades away and the ball passes. The door numbered 0 is the level's exit: once it
// is open, the ball leaving the screen wins the level. A door the attempt opened before the checkpoint it
// restarts from is built open.

#include <array>
#include <random>
#include <string>
#include <vector>

#include "game/actors/game_object.h"

class KeyDoor : public GameObject {
  public:
    // Key door k of the level: element "door%d" of k and its keys.
    KeyDoor(Level* level, int k);

    std::vector<std::string> keyNames;
    engine::Sprite* lock = nullptr;           // not owned: a child of the door's sprite
    std::vector<engine::Sprite*> keySprites;  // not owned: children of the level
    std::vector<b2Body*> keyBodies;
    bool finalOpen = false;
    bool isExit = false;
    bool opened = false;
    int key = 0;
    int check = 0;  // from this checkpoint on the door stands open

    void update(float dt) override;
    // Opens the door, with the keys' flight when animate is true, else at once and silently.
    void Open(bool animate);
    void FinalOpenState(bool silent);
    void FinalOpenStateWithSound() { FinalOpenState(false); }

    // What door k of level n is made of: its key elements and the frames of the door, its lock and its
    // keys. Level 67's doors 2 to 4 take their keys from the level's shuffled order.
    struct Names {
        std::vector<std::string> keys;
        std::string door, lock, keyFrame;
    };
    static Names namesFor(int level, int k, const std::vector<int>& shuffledKeys);
    // Which keys open level 67's doors 2, 3 and 4: the keys 2, 3 and 4 shuffled by the attempt's generator.
    static std::vector<int> shuffleKeys(std::mt19937& random);
    // The keys' flight into the lock takes this long at most (seconds).
    static constexpr float kLongestFlight = 0.75f;
    // A door without a "check" attribute never starts open.
    static constexpr int kNeverOpen = 1 << 20;
};
