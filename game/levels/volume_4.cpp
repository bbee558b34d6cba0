// Volume 4, space.

#include "game/levels/volume_4.h"

#include <algorithm>
#include <string>

#include "game/actors/alien_box.h"
#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/mechanisms/laser_line.h"
#include "game/mechanisms/move_platform.h"

// ---------- level 46 ----------

Level_46::Level_46(int number, const std::string& file) : Level(number, file) {
    createRollBox("roll1");
    createJoints();
}

// ---------- level 47 ----------

Level_47::Level_47(int number, const std::string& file) : Level(number, file) {
    createRollBox("roll1");
    // Beams without a switch: always on.
    createLaserLine("laser_1", nullptr);
    createLaserLine("laser_2", nullptr);
    createJoints();
}

// ---------- level 48 ----------

Level_48::Level_48(int number, const std::string& file) : Level(number, file) {
    createRollBox("roll1");
    createRollBox("roll2");
    for (const char* line : {"laser_1", "laser_2", "laser_3", "laser_4"})
        createLaserLine(line, nullptr);
    createMovePlatform("move1");
    createMovePlatform("move2");
    createJoints();
}

void Level_48::update(float dt) {
    Level::update(dt);
    // The high ledge the lift reaches at the top of its run.
    if (achGiven || !player || !player->sprite) return;
    const engine::Vec2 at = player->sprite->getPosition();
    if (at.x > 1184 && at.y > designSize().height + 2240) {
        achGiven = true;
        Game::sharedGame()->giveAchievement(61, false);
    }
}

// ---------- level 49 ----------

Level_49::Level_49(int number, const std::string& file) : Level(number, file) {
    createRollBox("roll1");
    static1 = createRollBox("static1");
    LaserTurner* triangle1 = createLaserTurner("triangle1");
    createLaserLine("laser_1", triangle1);
    createLaserLine("laser_2", triangle1);
    triangle2 = createLaserTurner("triangle2");
    createLaserLine("laser_3", triangle2);
    createMovePlatform("move1");
    createMovePlatform("move2");
    createMovePlatform("move3");
    createJoints();
}

void Level_49::update(float dt) {
    Level::update(dt);
    if (triangle2 && triangle2->off) cameraSwitched = true;
    // The static box pushed off its place.
    if (!achGiven && static1 && static1->sprite) {
        const float x = static1->sprite->getPositionX();
        if (x < 1984 || x > 2176) {
            achGiven = true;
            Game::sharedGame()->giveAchievement(62, false);
        }
    }
}

void Level_49::adjustWideCamera(float u, float&, float& k) const {
    if (!cameraSwitched) {
        if (u > 0.82f && u <= 0.84f) k -= (u - 0.82f) * 100 / 0.02f;
        if (u > 0.84f) k -= 100;
        return;
    }
    k -= 100;
    if (u > 0.92f) pastLastStretch_ = true;
    if (pastLastStretch_)
        k += 150;
    else if (u > 0.88f)
        k += (u - 0.88f) * 150 / 0.04f;
}

// ---------- level 50 ----------

Level_50::Level_50(int number, const std::string& file) : Level(number, file) {
    // A slow fall down the shaft: lighter gravity (kept in the level's own figure too, for whatever reads
    // it), and the ball drags through the air.
    gravity = 9;
    setGravityY(-gravity);
    if (player && player->body) player->body->SetLinearDamping(0.4f);
    for (int i = 1; i <= 8; ++i)
        createLaserLine("laser_" + std::to_string(i), nullptr);
    createJoints();
}

void Level_50::ballUnfrozen() {
    Game::sharedGame()->playEffect("pl_fall");
    if (player && player->sprite) runAnimation(player->sprite, "pl_screw");
}

// ---------- level 51 ----------

Level_51::Level_51(int number, const std::string& file) : Level(number, file) {
    createAlienBox("alien1");
    createRollBox("roll1");
    createAlienBox("alien2");
    LaserTurner* triangle1 = createLaserTurner("triangle1");
    createLaserLine("laser_1", triangle1);
    createJoints();
}

// ---------- level 52 ----------

Level_52::Level_52(int number, const std::string& file) : Level(number, file) {
    // Each barrier's switch is made just before it.
    createLaserLine("laser_1", createLaserTurner("triangle1"));
    createLaserLine("laser_2", createLaserTurner("triangle2"));
    createLaserLine("laser_3", createLaserTurner("triangle3"));
    createAlienBox("alien1");
    createAlienBox("alien2");
    createJoints();
}

void Level_52::update(float dt) {
    Level::update(dt);
    // The nook behind the start.
    if (achGiven || !player || !player->sprite) return;
    const engine::Vec2 at = player->sprite->getPosition();
    const float H = designSize().height;
    if (at.x > -384 && at.x < 0 && at.y > H + 1024 && at.y < H + 1088) {
        achGiven = true;
        Game::sharedGame()->giveAchievement(63, false);
    }
}

// ---------- level 53 ----------

Level_53::Level_53(int number, const std::string& file) : Level(number, file) {
    createMovePlatform("plat1");
    createMovePlatform("plat2");
    createMovePlatform("plat3");
    // Beams without a switch: always on.
    for (const char* line : {"laser_1", "laser_2", "laser_3", "laser_4", "laser_5", "laser_6", "laser_7"})
        createLaserLine(line, nullptr);
    createRollBox("static1");
    createRollBox("static2");
    createRollBox("static3");
    createAlienBox("alien1");
    createAlienBox("alien2");
    createJoints();
}

namespace {

// A restart after the third checkpoint goes back to the first: the platforms' speed depends on it.
int startAtCheckPoint54(int reached) {
    return reached == 3 ? 1 : reached;
}

// Level 55's stretches near the top where jumping is refused: sprite x ranges, exclusive.
constexpr float kNoJumpStretches55[][2] = {{-1600, -1312}, {-512, -224}, {0, 448}};

}  // namespace

// ---------- level 54 ----------

Level_54::Level_54(int number, const std::string& file)
    : Level(number, file, LevelBuildRules{.startCheckPoint = &startAtCheckPoint54}) {
    createAlienBox("alien1");
    createAlienBox("alien2");
    plat1 = createMovePlatform("plat1");
    triangle1 = createLaserTurner("triangle1");
    triangle2 = createLaserTurner("triangle2");
    triangle3 = createLaserTurner("triangle3");
    createLaserLine("laser_1", triangle1);
    chooseTurner();
    triangle4 = createLaserTurner("triangle4");
    createLaserLine("laser_2", triangle4);
    exitLabel = createSprite("exitLabel");
    if (exitLabel) {
        exitLabel->setOpacity(127);
        exitLabel->setVisible(triangle4 && triangle4->off);
    }
    createJoints();
    // The platform sets off toward the side the ball resumes on.
    const int cp = Game::sharedGame()->checkPoint;
    if (plat1 && plat1->joint) plat1->joint->SetMotorSpeed(cp != 0 && cp != 2 ? 5.0f : -5.0f);
}

void Level_54::chooseTurner() {
    LaserTurner* const three[] = {triangle1, triangle2, triangle3};
    bool anyOff = false;
    float longest = 0;
    for (LaserTurner* t : three) {
        if (!t) continue;
        anyOff = anyOff || t->off;
        longest = std::max(longest, t->offTimer);
    }
    for (LaserTurner* t : three) {
        if (!t) continue;
        if (anyOff) t->off = true;
        t->offTimer = longest;
    }
    const bool shown = triangle1 && triangle1->sprite && triangle1->sprite->isVisible();
    for (LaserTurner* t : {triangle2, triangle3})
        if (t && t->sprite && triangle1 && triangle1->sprite) t->sprite->setVisible(shown);
}

void Level_54::update(float dt) {
    Level::update(dt);
    chooseTurner();
    const bool exitOpen = triangle4 && triangle4->off;
    if (exitLabel) exitLabel->setVisible(exitOpen);
    if (!player || !player->sprite) return;
    const float x = player->sprite->getPositionX();
    if (!achGiven && x > 1360) {
        achGiven = true;
        Game::sharedGame()->giveAchievement(64, false);
    }
    // Back past the start with the exit open: a restart from here resumes at the first checkpoint.
    Game* game = Game::sharedGame();
    if (game->checkPoint == 2 && exitOpen && x < 80) game->checkPoint = 3;
}

// ---------- level 55 ----------

Level_55::Level_55(int number, const std::string& file) : Level(number, file) {
    // Its arrow pad and gravitons come with the decor.
    createJoints();
}

void Level_55::update(float dt) {
    Level::update(dt);
    // Far right on the high deck.
    if (achGiven || !player || !player->sprite) return;
    const engine::Vec2 at = player->sprite->getPosition();
    if (at.x > 1120 && at.y > designSize().height + 3056) {
        achGiven = true;
        Game::sharedGame()->giveAchievement(65, false);
    }
}

bool Level_55::noJumpAt(engine::Vec2 at) const {
    if (at.y >= designSize().height + 3200) return false;
    for (const auto& s : kNoJumpStretches55)
        if (at.x > s[0] && at.x < s[1]) return true;
    return false;
}

// ---------- level 56 ----------

Level_56::Level_56(int number, const std::string& file) : Level(number, file) {
    LaserTurner* triangle1 = createLaserTurner("triangle1");
    createLaserLine("laser_1", triangle1);
    createJoints();
}

// ---------- level 57 ----------

Level_57::Level_57(int number, const std::string& file) : Level(number, file) {
    // On screens wider than 16:9 the camera keeps to a lower, shorter and wider frame.
    const engine::Size d = designSize();
    if (d.height > 0 && d.width / d.height > 16.0f / 9.0f) {
        bounds.origin.y += 100;
        bounds.size.height -= 200;
        bounds.size.width += 50;
    }
    createJoints();
}

// ---------- level 58 ----------

Level_58::Level_58(int number, const std::string& file) : Level(number, file) {
    alien1 = createAlienBox("alien1");
    alien2 = createAlienBox("alien2");
    createJoints();
    // The hint that gravity points up: half seen, shown only while it does.
    arrow13 = createSprite("arrow13");
    if (arrow13) {
        arrow13->setOpacity(127);
        arrow13->setVisible(false);
    }
}

void Level_58::update(float dt) {
    Level::update(dt);
    const bool up = world && world->get().GetGravity().y > 0;
    if (arrow13) arrow13->setVisible(up);
    // The aliens stand on whatever gravity makes their floor: their faces turn with it.
    for (AlienBox* alien : {alien1, alien2})
        if (alien && alien->sprite) alien->sprite->setRotation(up ? 180 : 0);
}

// ---------- level 59 ----------

Level_59::Level_59(int number, const std::string& file) : Level(number, file) {
    // Barriers without a switch: always on.
    createLaserLine("laser_1", nullptr);
    createLaserLine("laser_2", nullptr);
    createLaserLine("laser_3", nullptr);
    triangle1 = createLaserTurner("triangle1");
    createLaserLine("laser_4", triangle1);
    createJoints();
    bossLabel = createSprite("bossLabel");
    if (bossLabel) {
        bossLabel->setOpacity(127);
        bossLabel->setVisible(false);
    }
}

void Level_59::update(float dt) {
    Level::update(dt);
    if (bossLabel) bossLabel->setVisible(triangle1 && triangle1->off);
    if (achGiven || !player || !player->sprite) return;
    if (player->sprite->getPositionX() > 0) {
        achGiven = true;
        Game::sharedGame()->giveAchievement(66, false);
    }
}

// ---------- level 60 ----------

Level_60::Level_60(int number, const std::string& file)
    : Level(number, file, LevelBuildRules{.spreadsOnUltraWide = true}) {
    createBossBox(4);
    createJoints();
}
