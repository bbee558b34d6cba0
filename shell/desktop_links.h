#pragma once
// Opening the game's links on the desktop. The game asks by key, never by address; the addresses are a
// fixed table here, and they are handed to the desktop's opener as one argument (no shell in between),
// so nothing the game or a file says can turn into a command.

#include <functional>
#include <string>
#include <vector>

namespace shell {

// The address for a link key the game knows; empty for any other key.
std::string urlForLinkKey(const std::string& key);
const std::vector<std::string>& linkKeys();

// Starts a program with an argument list, without a shell and without waiting for it. Returns false
// (with the reason) when it could not be started.
using Spawner = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;
bool spawnDetached(const std::vector<std::string>& argv, std::string& error);

// Opens the link for key with the given spawner (xdg-open by default). Unknown keys are logged and
// ignored (false).
bool openLinkKey(const std::string& key, const Spawner& spawn = spawnDetached);

}  // namespace shell
