// Volume 5, the caves.

#include "game/levels/volume_5.h"

#include <algorithm>

#include "game/actors/boom_box.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/mechanisms/key_door.h"
#include "physics/body_record.h"

// ---------- level 61 ----------

Level_61::Level_61(int number, const std::string& file) : Level(number, file) {
    createRollBox("roll1");
    createRollBox("roll2");
    createBoomBox("boom1");
    createJoints();
}

// ---------- level 62 ----------

Level_62::Level_62(int number, const std::string& file) : Level(number, file) {
    createRollBox("roll1");
    createRollBox("roll2");
    createBoomBox("boom1");
    createBoomBox("boom2");
    createJoints();
}

void Level_62::adjustCamera(float& c, float&, float px, float) const {
    if (bounds.size.width != 0) c = std::clamp((px - bounds.minX()) / bounds.size.width, 0.3f, 0.7f);
}

void Level_62::deadlyTouched(LiveObject&) {
    if (player && player->sprite && player->sprite->getPositionX() < -1120)
        Game::sharedGame()->giveAchievement(73, false);
}

// ---------- level 63 ----------

Level_63::Level_63(int number, const std::string& file) : Level(number, file) {
    createBoomBox("boom1");
    createBoomBox("boom2");
    createBoomBox("boom3");
    createBoomBox("boom4");
    createKeyDoor(1);
    createJoints();
}

// ---------- level 64 ----------

Level_64::Level_64(int number, const std::string& file) : Level(number, file) {
    createBoomBox("boom1");
    createBoomBox("boom2");
    createKeyDoor(1);
    createKeyDoor(2);
    createSpriteWithGraphicsAndBody("cargo1", "steelCargo");
    // The cart's wheels drag a little, so a pushed cart stops soon after the ball leaves it.
    for (const char* wheel : {"wheel1", "wheel2"})
        if (b2Body* body = createSpriteWithGraphicsAndBody(wheel, "steelWheel")) body->SetAngularDamping(1);
    createJoints();
}

// ---------- level 65 ----------

Level_65::Level_65(int number, const std::string& file) : Level(number, file) {
    createRollBox("roll1");
    createBoomBox("boom1");
    boom2 = createBoomBox("boom2");
    createKeyDoor(1);
    createKeyDoor(2);
    createSpriteWithGraphicsAndBody("cargo1", "steelCargo");
    for (const char* wheel : {"wheel1", "wheel2"})
        if (b2Body* body = createSpriteWithGraphicsAndBody(wheel, "steelWheel")) body->SetAngularDamping(1);
    createJoints();
}

void Level_65::update(float dt) {
    Level::update(dt);
    if (!boom2 || !boom2->sprite || !player || !player->sprite) return;
    const float px = player->sprite->getPositionX();
    const float py = player->sprite->getPositionY();
    // The ball high on the shelf above the gallery wakes the box standing below: it runs to the gallery's
    // end, then back the whole way.
    if (px > -1200 && px < -1056 && boom2->direction == 0 && py > designSize().height + 1200)
        boom2->direction = -1;
    if (boom2->direction == -1 && boom2->sprite->getPositionX() < -1440) boom2->direction = 1;
}

// ---------- level 66 ----------

Level_66::Level_66(int number, const std::string& file) : Level(number, file) {
    cargo = createSpriteWithGraphicsAndBody("cargo1", "thornCargo");
    if (cargo) physics::record(cargo)->isDeadly = true;
    for (const char* wheel : {"wheel1", "wheel2"})
        if (b2Body* body = createSpriteWithGraphicsAndBody(wheel, "steelWheel")) body->SetAngularDamping(1);
    createJoints();
}

void Level_66::update(float dt) {
    Level::update(dt);
    if (!cargo) return;
    const float a = cargo->GetPosition().x;
    const bool wasPushed = pushed;
    if (!pushed && PTM_RATIO * a < 1600) {
        // Pushed from its front, a little downward, so it keeps its wheels on the ground.
        cargo->SetAwake(true);
        cargo->ApplyForce(b2Vec2(14, -2), cargo->GetWorldPoint(b2Vec2(2, 0)), true);
    } else if (PTM_RATIO * a > 2400) {
        pushed = true;
    } else if (!granted && !wasPushed && player && player->alive && player->body &&
               player->body->GetPosition().x < a - 2) {
        granted = true;
        Game::sharedGame()->giveAchievement(75, false);
    }
}

// ---------- level 67 ----------

Level_67::Level_67(int number, const std::string& file) : Level(number, file) {
    for (const char* boom : {"boom1", "boom2", "boom3", "boom4"})
        createBoomBox(boom);
    doors[1] = createKeyDoor(1);
    // Which key opens which of the last three doors changes from attempt to attempt.
    shuffledKeys = KeyDoor::shuffleKeys(random);
    for (int k = 2; k <= 4; ++k)
        doors[k] = createKeyDoor(k);
    createJoints();
}

void Level_67::update(float dt) {
    Level::update(dt);
    if (achGranted_ || !doors[2] || !doors[3] || !doors[4]) return;
    if (doors[2]->opened && !doors[3]->opened && !doors[4]->opened) {
        achGranted_ = true;
        Game::sharedGame()->giveAchievement(76, false);
    }
}

// ---------- level 68 ----------

Level_68::Level_68(int number, const std::string& file) : Level(number, file) {
    for (const char* boom : {"boom1", "boom2", "boom3", "boom4"})
        createBoomBox(boom);
    for (int k = 1; k <= 4; ++k)
        createKeyDoor(k);
    createJoints();
}

// ---------- level 69 ----------

Level_69::Level_69(int number, const std::string& file) : Level(number, file) {
    for (const char* boom : {"boom2", "boom4", "boom5"})
        createBoomBox(boom);
    createKeyDoor(1);
    // The cart turns slowly, so it keeps its wheels down when it runs into something.
    if (b2Body* cart = createSpriteWithGraphicsAndBody("cargo1", "frontCargo")) cart->SetAngularDamping(4);
    for (const char* wheel : {"wheel1", "wheel2"})
        if (b2Body* body = createSpriteWithGraphicsAndBody(wheel, "steelWheel")) body->SetAngularDamping(1);
    createJoints();
    // The thorns on the cart's front.
    if (b2Body* ram = getBody("body_90")) physics::record(ram)->isDeadly = true;
}

// ---------- level 70 ----------

Level_70::Level_70(int number, const std::string& file) : Level(number, file) {
    // Their swell runs from the start whether they see the ball or not (the box knows its level).
    for (const char* boom : {"boom2", "boom3", "boom4", "boom5", "boom6", "boom7", "boom8"})
        createBoomBox(boom);
    createJoints();
}

// ---------- level 71 ----------

Level_71::Level_71(int number, const std::string& file) : Level(number, file) {
    createKeyDoor(1);
    createBoomBox("boom1");
    boom2 = createBoomBox("boom2");
    createJoints();
}

void Level_71::update(float dt) {
    Level::update(dt);
    if (!boom2 || !boom2->sprite || !player || !player->sprite) return;
    // The ball close by sets the waiting box off toward it; past the tunnel's mouth it turns back.
    if (player->sprite->getPositionX() > 6816 && boom2->direction == 0) boom2->direction = -1;
    if (boom2->sprite->getPositionX() < 6720) boom2->direction = 1;
}

// ---------- level 72 ----------

Level_72::Level_72(int number, const std::string& file) : Level(number, file) {
    createBoomBox("boom1");
    createBoomBox("boom2");
    createJoints();
}

float Level_72::viewPointProgress(float px) const {
    if (viewPoints.empty() || px <= viewPoints.front().x) return 0;
    for (size_t i = 1; i < viewPoints.size(); ++i) {
        if (viewPoints[i].x > px) {
            const float span = viewPoints[i].x - viewPoints[i - 1].x;
            return span != 0 ? (px - viewPoints[i - 1].x) / span : 0;
        }
    }
    return 1;  // past the last view point the camera keeps the last one's framing
}

void Level_72::adjustCamera(float&, float& d, float px, float py) const {
    const float H = designSize().height;
    if (viewPointProgress(px) > 0.3f && py > d + 0.1f * H) d = py - 0.1f * H;
}

// ---------- level 73 ----------

Level_73::Level_73(int number, const std::string& file) : Level(number, file) {
    createKeyDoor(1);
    createKeyDoor(2);
    createBoomBox("boom1");
    createJoints();
}

bool Level_73::emitterHeardAt(float x, float y) const {
    return !(x < 2240 && player && player->sprite && player->sprite->getPositionY() > y);
}

// ---------- level 74 ----------

Level_74::Level_74(int number, const std::string& file) : Level(number, file) {
    createKeyDoor(1);
    // Doors 22 and 23 each make their own bodies for the same three keys: any one of them opens both.
    createKeyDoor(22);
    createKeyDoor(23);
    createBoomBox("boom71");
    createBoomBox("boom73");
    bossLabel = createSprite("bossLabel");
    createJoints();
    showExitLabel();
}

void Level_74::update(float dt) {
    Level::update(dt);
    showExitLabel();
}

void Level_74::showExitLabel() {
    // The sign lights up as the exit door fades open.
    if (bossLabel) bossLabel->setVisible(keyDoor && keyDoor->sprite && keyDoor->sprite->getOpacity() < 125);
}

void Level_74::adjustCamera(float&, float& d, float px, float py) const {
    const float H = designSize().height;
    if (px < 2560 && py < d - 0.1f * H) d = py + 0.1f * H;
}

// ---------- level 75 ----------

Level_75::Level_75(int number, const std::string& file) : Level(number, file) {
    createBossBox(5);
    createJoints();
    // The arena lies low in the cave: the layer is lifted further than the camera put it.
    setPositionY(getPositionY() * 1.5f);
    // On screens wider than 16:9 the arena is shrunk to show as much height as a 16:9 screen, centred
    // across, with the bottom of its frame at the bottom of the screen.
    const float W = designSize().width, H = designSize().height;
    if (H > 0 && W / H > 16.0f / 9.0f) {
        const float r = (16.0f / 9.0f) / (W / H);
        const float top = (H - bounds.minY()) - H / r;  // points below the top of the design area
        setScale(r);
        // Where the shrunk layer's origin lands with no offset, and where it must land.
        setPosition(0, 0);
        const engine::Vec2 from = nodeToParentTransform().apply(engine::Vec2(0, 0));
        const engine::Vec2 to((1 - r) * W / 2, H - r * (H - top));
        setPosition(to.x - from.x, to.y - from.y);
    }
}
