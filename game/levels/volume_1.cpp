// Volume 1, the forest. Each constructor reads like the level's set-up list: atlases, the named objects in
// order, the joints, then what must follow the joints; update runs the shared loop, then the level's rules.

#include "game/levels/volume_1.h"

#include <cmath>
#include <cstdio>

#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/actors/taran_box.h"
#include "game/app/game.h"
#include "game/level/numbered.h"
#include "game/levels/level_scripts.h"
#include "physics/body_record.h"
#include "physics/shapes.h"

// ---------- level 1: the bridges over the pond ----------

Level_01::Level_01(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_01a", "Level_01w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    box1 = createSpriteAndBody("box1");
    createWater("water1", 0);
    for (int i = 1; i <= 6; ++i)
        createSpriteWithGraphicsAndBody(numbered("bridge%d", i), "bridge1");
    createJoints();
}

void Level_01::update(float dt) {
    Level::update(dt);
    // The box pushed back into the pond blocks the way up.
    if (box1)
        noWay(box1->GetPosition().x < 272.0f / PTM_RATIO &&
              box1->GetPosition().y < (designSize().height - 320) / PTM_RATIO);
}

// ---------- level 2: the first roll box ----------

Level_02::Level_02(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_02a"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createBody("land2a");
    box1 = createSpriteAndBody("box1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createJoints();
    // Made after the joints: it takes part in none.
    createRollBox("littleBox1");
}

void Level_02::update(float dt) {
    Level::update(dt);
    if (box1) noWay(box1->GetPosition().x < 592.0f / PTM_RATIO);
}

bool Level_02::mayCrush(const LiveObject& object) const {
    return &object != static_cast<const LiveObject*>(player);
}

// ---------- level 3: the ball on the hill ----------

Level_03::Level_03(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_03a", "Level_03b", "Level_03w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    ball1 = createSpriteAndBody("ball1");
    createRollBox("littleBox1");
    createRollBox("littleBox2");
    createWater("water1", 0);
    createJoints();
}

bool Level_03::crushesAnyway(const LiveObject& object) const {
    const auto* box = dynamic_cast<const RollBox*>(&object);
    return box && box->sprite && box->sprite->getPositionX() < -904 && box->isPushed();
}

void Level_03::update(float dt) {
    Level::update(dt);
    if (engine::Sprite* s = ball1 ? spriteOf(ball1) : nullptr) noWay(s->getPositionX() < -1424);
}

// ---------- level 4: the seesaw ----------

Level_04::Level_04(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_04a"});
    createSpriteAndBody("land1");
    createSprite("keeper1");
    createSprite("keeper2");
    createSpriteAndBody("land2");
    createSpriteAndBody("step1");
    plane1 = createSpriteAndBody("plane1");
    createSpriteWithGraphicsAndBody("wheel1", "wheel1");
    createSpriteWithGraphicsAndBody("wheel2", "wheel1");
    createRollBox("littleBox1");
    createSpriteWithGraphicsAndBody("bridge1", "bridge1");
    createSpriteWithGraphicsAndBody("bridge2", "bridge1");
    createSpriteAndBody("box1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createSpriteAndBody("wood3");
    createSpriteAndBody("ball1");
    createRollBox("ach2");
    createJoints();
}

void Level_04::update(float dt) {
    Level::update(dt);
    // The seesaw tipped past 45 degrees cannot be brought back.
    if (plane1) noWay(std::fabs(plane1->GetAngle()) > 0.7853982f);
}

// ---------- level 5: the shuttling plane ----------

Level_05::Level_05(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_05a", "Level_05w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createSpriteAndBody("jumper1");
    createSpriteAndBody("plane1");
    createSpriteAndBody("plane2");
    ball1 = createSpriteAndBody("ball1");
    createRollBox("rollBox1");
    createWater("water1", 0);
    for (int i = 1; i <= 4; ++i)
        createSpriteWithGraphicsAndBody(numbered("gearPlane%d", i), "gearPlane1");
    motorPlane = createSpriteAndBody("motorPlane");
    createSpriteWithGraphicsAndBody("gear1", "gear1");
    createSpriteWithGraphicsAndBody("gear2", "gear1");
    createJoints();
    motor17 = revoluteJoint(17);
    motor18 = revoluteJoint(18);
}

void Level_05::update(float dt) {
    Level::update(dt);
    if (engine::Sprite* s = motorPlane ? spriteOf(motorPlane) : nullptr) {
        const float x = s->getPositionX();
        float speed = 0;
        if (x < 1296)
            speed = 5;
        else if (x > 2032)
            speed = -5;
        if (speed != 0)
            for (b2RevoluteJoint* j : {motor17, motor18})
                if (j) j->SetMotorSpeed(speed);
    }
    if (engine::Sprite* s = ball1 ? spriteOf(ball1) : nullptr) noWay(s->getPositionY() < bounds.minY());
}

// ---------- level 6: the lift on a wheel ----------

Level_06::Level_06(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_06a", "Level_06b", "Level_06w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("stopper1");
    createSpriteAndBody("angleStep");
    createSpriteAndBody("stopper2");
    lift = createSpriteAndBody("lift");
    gear = createBody("gear");
    createSpriteAndBody("liftGearPlane");
    createSpriteAndBody("bridgePlane1");
    createSpriteAndBody("bridgePlane2");
    // The cargo is a crate the ball pushes over the bridge, so it has a body as well as its picture.
    cargo = spriteOf(createSpriteAndBody("cargo"));
    createSpriteWithGraphicsAndBody("wheel1", "wheel1");
    createSpriteWithGraphicsAndBody("wheel2", "wheel1");
    box1 = createSpriteWithGraphicsAndBody("box1", "box1");
    box2 = createSpriteWithGraphicsAndBody("box2", "box1");
    createSpriteWithGraphicsAndBody("podium", "bridgePlane1");
    createSprite("laminaria");
    createWater("water1", 0);
    createTaranBox("taranBox1");
    createTaranBox("ach3");
    createJoints();
    liftMotor = revoluteJoint(2);
}

void Level_06::update(float dt) {
    Level::update(dt);
    const float H = designSize().height;
    engine::Sprite* liftSprite = lift ? spriteOf(lift) : nullptr;
    if (liftMotor && liftSprite) {
        // At each end of its travel the lift rests a moment, but only when it arrives there running.
        const float y = liftSprite->getPositionY();
        if (y > H - 188.8f) {
            if (liftMotor->GetMotorSpeed() < 0) pause = 0.75f;
            liftMotor->SetMotorSpeed(4);
        }
        if (y < H - 604.8f) {
            if (liftMotor->GetMotorSpeed() > 0) pause = 0.75f;
            liftMotor->SetMotorSpeed(-5);
        }
        const bool resting = pause > 0;
        if (resting) pause -= dt;
        liftMotor->EnableMotor(!resting);
        if (gear) gear->SetAngularDamping(resting ? 10000 : 0);
        lift->SetLinearDamping(resting ? 10000 : 0);
    }
    auto inPit = [H](engine::Node* n) {
        return n && n->getPositionX() > -640 && n->getPositionX() < 560 && n->getPositionY() < H - 400;
    };
    if (box1) noWay(inPit(spriteOf(box1)));
    if (engine::Sprite* s = box2 ? spriteOf(box2) : nullptr) noWay(s->getPositionY() < H - 528);
    noWay(inPit(cargo));
}

// ---------- level 7 ----------

Level_07::Level_07(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_07a", "Level_07b", "Level_07w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("plane1");
    createSpriteAndBody("bridge");
    createRollBox("rollBox1");
    createTaranBox("taranBox1");
    createSpriteAndBody("hole");
    createSpriteAndBody("key");
    createSpriteAndBody("stopper");
    createSpriteAndBody("land2");
    createSpriteAndBody("doublePlane");
    box1 = createSpriteAndBody("box1");
    createWater("water1", 0);
    createSpriteAndBody("plane4");
    createRollBox("rollBox2");
    createJoints();
}

void Level_07::update(float dt) {
    Level::update(dt);
    if (engine::Sprite* s = box1 ? spriteOf(box1) : nullptr) noWay(s->getPositionY() < bounds.minY());
}

// ---------- level 8: the tipping plane ----------

Level_08::Level_08(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_08a", "Level_08b"});
    for (int i = 1; i <= 7; ++i)
        createSpriteAndBody(numbered("land%d", i));
    plane1 = createSpriteAndBody("plane1");
    taranBox1 = createTaranBox("taranBox1");
    createRollBox("rollBox1");
    createRollBox("ach4");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createSpriteAndBody("hammer");
    createSpriteAndBody("box1");
    createSpriteAndBody("stopper2");
    createSpriteAndBody("cargo");
    createSpriteWithGraphicsAndBody("wheel1", "wheel1");
    createSpriteWithGraphicsAndBody("wheel2", "wheel1");
    createSprite("mill");
    createSpriteAndBody("paddle");
    createJoints();
}

void Level_08::update(float dt) {
    Level::update(dt);
    // With the plane tipped down the ram may follow the ball onto it.
    if (taranBox1 && plane1)
        if (engine::Sprite* s = spriteOf(plane1); s && s->getRotation() > 88) taranBox1->x1 = -1736;
}

// ---------- level 9 ----------

Level_09::Level_09(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_09a", "Level_09w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    plane1 = createSpriteAndBody("plane1");
    box1 = createSpriteWithGraphicsAndBody("box1", "box1");
    createSpriteWithGraphicsAndBody("box2", "box1");
    createSpriteWithGraphicsAndBody("box3", "box1");
    createRollBox("rollBox1");
    createSpriteAndBody("plane2");
    createSpriteAndBody("cross");
    createSpriteAndBody("jumpPlane");
    createSpriteAndBody("stopper1");
    createRollBox("rollBox2");
    createWater("water1", 0);
    createSpriteAndBody("standPlane");
    createSpriteAndBody("upPlane");
    createSpriteAndBody("middlePlane");
    createJoints();
}

void Level_09::update(float dt) {
    Level::update(dt);
    for (b2Body* b : {box1, plane1})
        if (engine::Sprite* s = b ? spriteOf(b) : nullptr) noWay(s->getPositionY() < bounds.minY());
}

// ---------- level 10: the water mill ----------

Level_10::Level_10(int number, const std::string& file) : Level(number, file) {
    fresh = Game::sharedGame()->checkPoint == 0;
    addAtlases({"Level_10a", "Level_10w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    for (int i = 1; i <= 5; ++i)
        createSpriteWithGraphicsAndBody(numbered("bridge%d", i), "bridge1");
    createSpriteAndBody("basket");
    createSpriteWithGraphicsAndBody("wheel1", "wheel1");
    createSpriteWithGraphicsAndBody("wheel2", "wheel1");
    createSpriteAndBody("wheelPlane");
    createSpriteAndBody("post1");
    createSpriteAndBody("post2");
    createSpriteAndBody("box1");
    createRollBox("rollBox1");
    createWater("water1", 1.5f);
    if (b2Body* mill = createSpriteAndBody("waterMill")) {
        // The wheel's rim: a solid disc of 200 points the paddles turn around.
        b2CircleShape rim;
        if (physics::makeCircle(b2Vec2(0, 0), 4.1666665f, rim)) {
            b2FixtureDef def;
            def.shape = &rim;
            def.density = 1;
            def.friction = 0.7f;
            def.restitution = 0;
            def.filter.categoryBits = 1;
            def.filter.maskBits = 0xFFFF;
            def.filter.groupIndex = 0;
            world->createFixture(mill, def);
        }
    }
    createSpriteWithGraphicsAndBody("swing1", "swing1");
    createSpriteWithGraphicsAndBody("swing2", "swing1");
    createRollBox("rollBox2");
    createRollBox("rollBox3");
    createSpriteWithGraphicsAndBody("swingBase1", "swingBase");
    createSpriteWithGraphicsAndBody("swingBase2", "swingBase");
    createJoints();
}

void Level_10::update(float dt) {
    Level::update(dt);
    if (fresh && player && player->sprite && player->sprite->getPositionX() > -1200 &&
        player->zoneJumps > 2) {
        Game::sharedGame()->giveAchievement(45, false);
        fresh = false;
    }
}

bool Level_10::boxMayBePushed(const LiveObject& box) const {
    return !box.sprite || box.sprite->getPositionX() <= 960;
}

void Level_10::ballJumped(engine::Vec2 at) {
    if (player && at.x > -2144 && at.x < -1200) ++player->zoneJumps;
}

// ---------- level 11 ----------

Level_11::Level_11(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_11a", "Level_11w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createSpriteAndBody("jumper");
    createSpriteAndBody("waterPlane");
    createSpriteWithGraphicsAndBody("box1", "box1");
    box2 = createSpriteWithGraphicsAndBody("box2", "box1");
    createSprite("backPlanes");
    createSprite("upPlane");
    createSpriteAndBody("bridge");
    createWater("water1", 0);
    rollBox1 = createRollBox("rollBox1");
    createSpriteAndBody("rampa");
    createSpriteAndBody("roundRampa");
    createJoints();
}

void Level_11::update(float dt) {
    Level::update(dt);
    if (engine::Sprite* s = box2 ? spriteOf(box2) : nullptr) {
        noWay(s->getPositionX() < 80 || s->getPositionY() < bounds.minY());
        noWay(s->getPositionX() < 864 && rollBox1 && !rollBox1->alive);
    }
    if (!achieved && player && player->sprite && player->onGround == 1 &&
        player->sprite->getPositionX() > 2560 && player->sprite->getPositionY() > designSize().height - 256) {
        Game::sharedGame()->giveAchievement(13, false);
        achieved = true;
    }
}

int Level_11::longSpritePieces(const std::string& name, int pieces) const {
    return name == "land1" ? 2 : pieces;
}

float Level_11::longPieceX(const std::string&, int i, float x) const {
    return i == 2 ? x - 1024 : x;
}

// ---------- level 12: the mute woods ----------

Level_12::Level_12(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_12a", "Level_12w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("step1");
    createSpriteAndBody("plane1");
    createSpriteWithGraphicsAndBody("wheel1", "wheel1");
    createSpriteWithGraphicsAndBody("wheel2", "wheel1");
    ball1 = createSpriteAndBody("ball1");
    createRollBox("rollBox1");
    createRollBox("ach7");
    // Floating logs that make no splash.
    for (const char* name : {"wood1_mute", "wood2_mute"})
        if (b2Body* b = createSpriteWithGraphicsAndBody(name, "wood1_mute"))
            physics::record(b)->isMute = true;
    createSpriteWithGraphicsAndBody("link1", "link1");
    createSpriteWithGraphicsAndBody("link2", "link1");
    createSpriteWithGraphicsAndBody("roundWood1", "roundWood1");
    createSpriteWithGraphicsAndBody("roundWood2", "roundWood1");
    createWater("water1", 0);
    taranBox1 = createTaranBox("taranBox1");
    createJoints();
}

void Level_12::update(float dt) {
    Level::update(dt);
    if (taranBox1) taranBox1->x1 = taranBox1->charging ? 1600 : 2176;
    if (!ball1) return;
    noWay(ball1->GetPosition().x < -1064.0f / PTM_RATIO);
    if (player && player->sprite) {
        const float px = player->sprite->getPositionX();
        noWay(px > -320 && px < 576 && ball1->GetPosition().x < -10.5f &&
              ball1->GetLinearVelocity().x <= 0.25f);
    }
}

// ---------- level 13: the cross and the bridge ----------

Level_13::Level_13(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_13a", "Level_13w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createRollBox("rollBox1");
    createTaranBox("taranBox1");
    box1 = createSpriteWithGraphicsAndBody("box1", "box2");
    createSpriteWithGraphicsAndBody("wheel1", "wheel1");
    createSpriteWithGraphicsAndBody("wheel2", "wheel1");
    createSpriteAndBody("plane1");
    bridge = createBody("bridge");
    cross = createBody("cross");
    createSpriteAndBody("rope");
    createWater("water1", 0);
    box2 = createSpriteWithGraphicsAndBody("box2", "box1");
    if (box2) physics::record(box2)->isMute = true;
    createRollBox("staticBox1");
    createJoints();
}

void Level_13::update(float dt) {
    Level::update(dt);
    if (!achieved && Game::sharedGame()->checkPoint == 0 && box1 && box1->GetPosition().x > -10) {
        Game::sharedGame()->giveAchievement(8, false);
        achieved = true;
    }
    // Turning the cross winds the bridge along.
    if (bridge && cross && bridge->GetType() != b2_staticBody) {
        bridge->SetAwake(true);
        bridge->SetLinearVelocity(b2Vec2(-0.75f * cross->GetAngularVelocity(), 0));
    }
    if (box2 && box2->GetType() == b2_staticBody && player && player->sprite &&
        player->sprite->getPositionX() > 2080)
        box2->SetType(b2_dynamicBody);
}

// ---------- level 14: the last stretch before the boss ----------

Level_14::Level_14(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_14a", "Level_14w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createSpriteAndBody("land5");
    jumper = createSpriteAndBody("jumper");
    createSpriteWithGraphicsAndBody("wheel1", "wheel1");
    createSpriteWithGraphicsAndBody("wheel2", "wheel1");
    plane1 = createSpriteAndBody("plane1");
    ball1 = createSpriteAndBody("ball1");
    createSpriteAndBody("plane2");
    createTaranBox("taranBox1");
    createSpriteWithGraphicsAndBody("pedestal1", "pedestal1");
    createSpriteWithGraphicsAndBody("pedestal2", "pedestal1");
    createRollBox("staticBox1");
    createRollBox("staticBox2");
    createWater("water1", 0);
    createSprite("laminaria");
    createSprite("bossLabel");
    createJoints();
}

void Level_14::update(float dt) {
    Level::update(dt);
    if (!player || !player->sprite) return;
    const float px = player->sprite->getPositionX(), py = player->sprite->getPositionY();
    const float bottom = bounds.minY();
    if (engine::Sprite* s = jumper ? spriteOf(jumper) : nullptr)
        noWay(s->getPositionY() < bottom && px < -1292.8f);
    auto fell = [bottom](b2Body* b) {
        engine::Sprite* s = b ? spriteOf(b) : nullptr;
        return s && s->getPositionY() < bottom;
    };
    if (fell(plane1) || fell(ball1)) noWay(px < 1248 && py < designSize().height - 256);
}

// ---------- level 15: the first boss ----------

Level_15::Level_15(int number, const std::string& file) : Level(number, file) {
    if (b2Body* land = createSpriteAndBody("land1"))
        if (engine::Sprite* s = spriteOf(land))
            s->setScaleX(designSize().width * engine::Stage::instance().getContentScaleFactor() / 1024);
    createBossBox(1);
}
