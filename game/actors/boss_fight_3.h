#pragma once
// The factory's boss: it rolls across the screen under six hammers, then waits off screen while the hammers
// fall in waves, then sends bombs at itself.

#include <memory>

#include "game/actors/boss_fight.h"

std::unique_ptr<BossFight> makeBossFight3(BossBox& boss);
