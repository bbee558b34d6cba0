#pragma once
// What a bot can know about a running level: the ball's body, whether it stands, whether a wall is ahead,
// and whether the ground ends a little ahead (a ray cast down in front of the ball).

#include "shell/bot.h"

class Level;

namespace shell {

BotView senseLevel(Level& level, long frame);

}  // namespace shell
