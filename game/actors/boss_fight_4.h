#pragma once
// The fight of the fourth boss, space's: rolling between floor and ceiling as the gravitons turn gravity,
// two laser barriers closing in while it is away, then hopping with gravity flipping at every landing.

#include <memory>

class BossBox;
class BossFight;

std::unique_ptr<BossFight> makeBossFight4(BossBox& boss);
