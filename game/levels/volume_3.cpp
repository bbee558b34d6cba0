// Volume 3, the factory.

#include "game/levels/volume_3.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/laser.h"
#include "game/mechanisms/machine_parts.h"
#include "game/mechanisms/trolley.h"
#include "physics/body_record.h"

// ---------- level 31 ----------

Level_31::Level_31(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createRollBox("roll1");
    createRollBox("roll2");
    createLaser("laser1", nullptr);
    createJoints();
}

// ---------- level 32 ----------

Level_32::Level_32(int number, const std::string& file) : Level(number, file) {
    for (int i = 1; i <= 5; ++i)
        createSpriteAndBody("land" + std::to_string(i));
    createPlank("plank1");
    createRollBox("roll1");
    createRollBox("roll2");
    createLaser("laser1", nullptr);
    createJoints();
}

// ---------- level 33 ----------

Level_33::Level_33(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createPlank("plank1");
    createPlank("plank2");
    createRollBox("roll1");
    createRollBox("roll2");
    createLaser("laser1", nullptr);
    createConveer("conv1", nullptr);
    createJoints();
}

void Level_33::update(float dt) {
    Level::update(dt);
    // Past the turret's hall.
    if (!achGranted && player && player->sprite && player->sprite->getPositionX() > 2616)
        achGranted = Game::sharedGame()->giveAchievement(27, false);
}

// ---------- level 34 ----------

Level_34::Level_34(int number, const std::string& file) : Level(number, file) {
    for (int i = 1; i <= 4; ++i)
        createSpriteAndBody("land" + std::to_string(i));
    createConveer("conv1", nullptr);
    createBombBox("bomb1");
    createRollBox("roll1");
    plank1 = createSpriteWithGraphicsAndBody("plank1", "plank1");
    b2Body* plank2 = createSpriteWithGraphicsAndBody("plank2", "plank1");
    for (b2Body* plank : {plank1, plank2})
        if (plank) physics::record(plank)->isSteelPlank = true;
    createJoints();
}

Level_34::~Level_34() {
    stopLoopEffect(loopSound);
}

void Level_34::stopSound() {
    stopLoopEffect(loopSound);
    if (achGranted || !player || !player->alive || !player->sprite) return;
    // Past the scales with their rope at rest.
    if (player->sprite->getPositionX() > 2208) achGranted = Game::sharedGame()->giveAchievement(28, false);
}

void Level_34::update(float dt) {
    Level::update(dt);
    // The scales' rope is heard running while a plank moves and the ball is near them.
    const bool moving = plank1 && std::fabs(plank1->GetLinearVelocity().y) > 0.5f;
    const bool near =
        player && player->sprite && std::fabs(player->sprite->getPositionX() - 1648) < designSize().width;
    if (moving && state == 0 && near) {
        if (loopSound == 0) loopSound = Game::sharedGame()->playEffect("lift_loop", true);
    } else {
        stopSound();
    }
}

// ---------- level 45 ----------

Level_45::Level_45(int number, const std::string& file) : Level(number, file) {
    engine::Stage& stage = engine::Stage::instance();
    const engine::Size d = designSize();
    if (b2Body* land = createSpriteAndBody("land1"))
        if (engine::Sprite* s = spriteOf(land)) s->setScaleX(d.width * stage.getContentScaleFactor() / 1024);
    // On screens wider than 16:9 the arena sits a little lower, so the hammers' tops stay in sight.
    if (d.height > 0 && d.width / d.height > 16.0f / 9.0f)
        setPositionY(getPositionY() - (1 - (16.0f / 9.0f) / (d.width / d.height)) * 0.25f * d.height);
    createBossBox(3);
    createJoints();
}

// ---------- level 35 ----------

Level_35::Level_35(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createConveer("conv1", nullptr);
    roll1 = createRollBox("roll1");
    roll2 = createRollBox("roll2");
    createLaser("laser1", nullptr);
    createLaser("laser2", nullptr);
    createPlank("plank1");
    createBombBox("bomb1");
    createJoints();
}

void Level_35::update(float dt) {
    Level::update(dt);
    Game* game = Game::sharedGame();
    // Both roll boxes burnt or blown up before the first checkpoint.
    if (!achGranted && game->checkPoint == 0 && roll1 && roll2 && !roll1->alive && !roll2->alive)
        achGranted = game->giveAchievement(29, false);
}

// ---------- level 36 ----------

Level_36::Level_36(int number, const std::string& file) : Level(number, file) {
    for (int i = 1; i <= 5; ++i)
        createSpriteAndBody("land" + std::to_string(i));
    for (int i = 1; i <= 4; ++i)
        createConveer("conv" + std::to_string(i), nullptr);
    createBombBox("bomb1");
    createLift("plank1", createPresser("button1"));
    createJoints();
}

// ---------- level 37 ----------

Level_37::Level_37(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createConveer("conv1", createPresser("button1"));
    createBombBox("bomb1");
    createBombBox("bomb2");
    createBombBox("ach4");
    for (int i = 0; i <= 4; ++i)
        createHammer("hammer" + std::to_string(i), nullptr);
    createJoints();
}

// ---------- level 38 ----------

Level_38::Level_38(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    Trolley* plank1 = createTrolley("plank1", createPresser("button1"));
    createRollBox("roll1");
    createHammer("hammer0", nullptr);
    createHammer("hammer1", nullptr);
    createLaserWheel("wheel1", nullptr);
    createJoints();
    // The trolley's slide comes after the chains' links in the file.
    if (plank1) plank1->setJoint(13);
}

// ---------- level 39 ----------

Level_39::Level_39(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createConveer("conv1", nullptr);
    for (int i = 0; i <= 2; ++i)
        createHammer("hammer" + std::to_string(i), nullptr);
    createRollBox("roll1");
    plank1 = createTrolley("plank1", nullptr);
    plank2 = createTrolley("plank2", nullptr);
    if (plank2) plank2->frozen = true;
    createBombBox("bomb1");
    createJoints();
    // The trolleys' slides sit among the chains' links in the file.
    if (plank1) plank1->setJoint(15);
    if (plank2) plank2->setJoint(27);
}

void Level_39::update(float dt) {
    Level::update(dt);
    // The far trolley is the near one's mirror: it always moves the other way.
    if (plank1 && plank2 && plank1->joint && plank2->joint)
        plank2->joint->SetMotorSpeed(-plank1->joint->GetMotorSpeed());
}

// ---------- level 40 ----------

Level_40::Level_40(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    button1 = createPresser("button1");
    wheel1 = createLaserWheel("wheel1", nullptr);
    createHammer("hammer0", createPresser("button2"));
    createHammer("hammer1", createPresser("button3"));
    createRollBox("roll1");
    createBombBox("bomb1");
    createJoints();
}

void Level_40::update(float dt) {
    Level::update(dt);
    // The lone presser winds the wheel round the other way while it is held; let go, it drifts back.
    if (button1 && wheel1) {
        if (button1->pressed) {
            if (wheel1->speed < 1) wheel1->speed += 0.5f * dt;
        } else if (wheel1->speed > -0.75f) {
            wheel1->speed -= 0.5f * dt;
        }
    }
    // Through the wheel, on the floor past it.
    if (!achGranted && player && player->sprite && player->onGround && player->sprite->getPositionX() > 1760)
        achGranted = Game::sharedGame()->giveAchievement(32, false);
}

// ---------- level 41 ----------

namespace {

// Level 41's sphere is smaller than the ball and its bridge longer and thinner than a trolley: their
// shared pictures are fitted to their bodies.
void fitPictureToBody(b2Body* body) {
    engine::Sprite* s = body ? Level::spriteOf(body) : nullptr;
    if (!s || s->getContentSize().width <= 0 || s->getContentSize().height <= 0) return;
    b2AABB box;
    bool any = false;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB a;
        f->GetShape()->ComputeAABB(&a, b2Transform(b2Vec2_zero, b2Rot(0)), 0);
        if (any)
            box.Combine(a);
        else
            box = a, any = true;
    }
    if (!any) return;
    const b2Vec2 size = box.upperBound - box.lowerBound;
    s->setScaleX(size.x * PTM_RATIO / s->getContentSize().width);
    s->setScaleY(size.y * PTM_RATIO / s->getContentSize().height);
}

}  // namespace

Level_41::Level_41(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createConveer("conv1", nullptr);
    createLaserWheel("wheel1", nullptr);
    fitPictureToBody(createSpriteWithGraphicsAndBody("sphere1", "sphere"));
    Trolley* plank1 = createTrolley("plank1", createPresser("button1"));
    if (plank1) fitPictureToBody(plank1->body);
    createRollBox("roll1");
    createRollBox("roll2");
    createBombBox("bomb1");
    createJoints();
    // The trolley's slide comes after the chains' links in the file.
    if (plank1) plank1->setJoint(12);
}

// ---------- level 42 ----------

namespace {

// A bridge is longer than the plank picture: the picture is stretched to the body's own length.
void stretchOverBody(b2Body* body) {
    engine::Sprite* s = body ? Level::spriteOf(body) : nullptr;
    if (!s || s->getContentSize().width <= 0) return;
    float lo = 0, hi = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() != b2Shape::e_polygon) continue;
        const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int i = 0; i < poly->m_count; ++i) {
            lo = std::min(lo, poly->m_vertices[i].x);
            hi = std::max(hi, poly->m_vertices[i].x);
        }
    }
    if (hi > lo) s->setScaleX(s->getScaleX() * (hi - lo) * PTM_RATIO / s->getContentSize().width);
}

}  // namespace

Level_42::Level_42(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    stretchOverBody(createSpriteWithGraphicsAndBody("plank1", "steelPlank"));
    stretchOverBody(createSpriteWithGraphicsAndBody("plank2", "steelPlank"));
    createSpriteWithGraphicsAndBody("sphere1", "sphere");
    createLaser("laser1", nullptr);
    createRollBox("static1");
    createRollBox("static2");
    for (int i = 0; i <= 4; ++i)
        createHammer("hammer" + std::to_string(i), nullptr);
    createBombBox("bomb1");
    createJoints();
    chain1 = getJoint(9);
    chain2 = getJoint(20);
}

void Level_42::update(float dt) {
    Level::update(dt);
    Game* game = Game::sharedGame();
    // Past a checkpoint the bridges hold: a restart never drops the ball into a pit it has crossed.
    if (game->checkPoint != 0 || !player || !player->sprite) return;
    const float x = player->sprite->getPositionX();
    started1 = started1 || x > -1356.8f;
    started2 = started2 || x > -755.2f;
    if (started1) timer1 += dt;
    if (started2) timer2 += dt;
    for (auto [timer, chain] : {std::pair{timer1, &chain1}, std::pair{timer2, &chain2}}) {
        if (timer > 1.75f && *chain) {
            world->destroyJoint(*chain);
            *chain = nullptr;
            game->playEffect("chain_broke");
        }
    }
    // Over both bridges in one go.
    if (!achGranted && player->alive && x > -144) achGranted = game->giveAchievement(33, false);
}

// ---------- level 43 ----------

Level_43::Level_43(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createConveer("conv1", nullptr);
    createSpriteWithGraphicsAndBody("sphere1", "sphere");
    createRollBox("roll1");
    createBombBox("bomb1");
    createBombBox("bomb2");
    createBombBox("bomb3");
    createLaser("laser1", createPresser("button1"));
    createSpriteWithGraphicsAndBody("cabine1", "cabine1");
    createSpriteWithGraphicsAndBody("cabine2", "cabine1");
    createJoints();
}

// ---------- level 44 ----------

Level_44::Level_44(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("top1");
    createSpriteAndBody("top2");
    createLaser("laser1", createPresser("button1"));
    createLaser("laser2", createPresser("button2"));
    sphere1 = createSpriteWithGraphicsAndBody("sphere1", "sphere");
    createRollBox("ach8");
    createBombBox("bomb1");
    createSpriteWithGraphicsAndBody("plank2", "steelPlank");
    createSprite("bossLabel");
    createAnimation("fonarShow", "fonar", "1-14", false, true);
    for (const char* name : {"light1", "light2"})
        runAnimation(createSpriteWithGraphics(name, "fonar_0001"), "fonarShow");
    createJoints();
}

void Level_44::update(float dt) {
    Level::update(dt);
    // The sphere has dropped to the hall's floor short of the far presser: it cannot be brought back up.
    if (sphere1)
        noWay(sphere1->GetPosition().x < 1360 / PTM_RATIO &&
              sphere1->GetPosition().y < (designSize().height + 24) / PTM_RATIO);
}
