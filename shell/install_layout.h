#pragma once
// Where the game's data is when nobody says (--assets): beside an installed program first
// (<prefix>/share/tumbo for <prefix>/bin/tumbo, wherever the tree was copied to), else the build's own
// data folder, so the same binary runs from the build tree and from an installed tree.

#include <string>

namespace shell {

// The installed data folder for a program at exePath, or "" when that tree holds no game data.
std::string installedAssetsDirFor(const std::string& exePath);
// The data folder to use: the installed one for this process's program, else the build's.
std::string defaultAssetsDir();

}  // namespace shell
