#pragma once
// The desktop's answers to the core's host requests (NativeUtils' registry). A desktop is not a TV box,
// not the special tablet and not an old system; it has no cloud and no video player, and says so in the
// log. It has no game service either: its own local record stands in for one (the player counts as
// signed in to it), so achievements and the balls they earn can be won on a computer too. What a
// service would show on screen (the achievements, the leaderboard) and a link the computer cannot open
// are told in a small message over the game.

#include <string>

#include "shell/desktop_links.h"
#include "shell/local_achievements.h"

namespace shell {

// Registers every desktop host method. Links go through spawner (xdg-open by default). The achievements
// are kept in achievementsFile, by default "achievements.txt" in the data folder (the engine's writable
// path); an empty writable path keeps them in memory only.
void registerDesktopHostMethods(Spawner spawner = spawnDetached, std::string achievementsFile = {});

// The record the registered methods use (null before registration).
LocalAchievements* desktopAchievements();

// A short message at the bottom of the running scene that fades away after a few seconds; only logged
// when no scene runs. A new message replaces the one still shown.
void showNotice(const std::string& text);

}  // namespace shell
