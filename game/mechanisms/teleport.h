#pragma once
// The teleports of space: the ball comes out of one at the start of most levels and leaves through the
// other at the end, which wins the level. Both are pictures with sparks; the exit's body is the level's
// `winTeleport`, which the level's win test watches. The level makes them (Level::createEntranceTeleport,
// Level::createExitTeleport); these are the rules it asks.

// The levels of space that start in an entrance teleport: all but the first and the boss's.
constexpr bool startsInTeleport(int level) {
    return level >= 47 && level <= 59;
}
