#pragma once
// The desktop's answers to the core's host requests (NativeUtils' registry). A desktop is not a TV box,
// not the special tablet and not an old system; it has no game service, no cloud and no video player, and
// says so in the log instead of pretending: nobody is ever reported signed in.

#include "shell/desktop_links.h"

namespace shell {

// Registers every desktop host method. Links go through spawner (xdg-open by default).
void registerDesktopHostMethods(Spawner spawner = spawnDetached);

}  // namespace shell
