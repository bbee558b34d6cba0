// Volume 2, the mountains. Each constructor reads like the level's set-up list: atlases, the named objects
// in order, the joints, then what must follow the joints; update runs the shared loop, then the level's
// rules.

#include "game/levels/volume_2.h"

#include <cmath>
#include <cstdio>

#include "engine/clipping_node.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "game/actors/ninja_box.h"
#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/level/numbered.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/blade.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/door.h"
#include "game/mechanisms/water.h"
#include "physics/body_record.h"
#include "physics/shapes.h"

// ---------- level 16 ----------

Level_16::Level_16(int number, const std::string& file) : Level(number, file) {
    createBody("land1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createSpriteAndBody("wood3");
    createSpriteAndBody("stumb1");
    createSpriteAndBody("stumb2");
    createBeam("beam1");
    createRollBox("roll1");
    createJoints();
}

// ---------- level 17 ----------

namespace {

// The slot the saw runs in, drawn along the ground.
void placeSlotLine(Level& level, float widthShare) {
    if (engine::Sprite* line = level.createSprite("line")) {
        const float csf = engine::Stage::instance().getContentScaleFactor();
        line->setScaleX(csf * widthShare);
        line->setScaleY(csf * 0.75f);
    }
}

}  // namespace

Level_17::Level_17(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_17w"});
    createBody("land1");
    createBody("land2");
    for (int i = 1; i <= 4; ++i)
        createSpriteAndBody(numbered("wood%d", i));
    roll1 = createRollBox("roll1");
    roll2 = createRollBox("roll2");
    createBlade("blade1");
    createSpriteAndBody("stumb1");
    createWater("water1", 0);
    placeSlotLine(*this, 2239.0f / 2048);
    createSprite("waterHide1");
    createSprite("waterHide2");
    createSprite("laminaria");
    createJoints();
}

void Level_17::update(float dt) {
    Level::update(dt);
    // Both roll boxes killed with no jump between the two deaths.
    if (achGiven || !roll1 || !roll2) return;
    const bool dead1 = !roll1->alive, dead2 = !roll2->alive;
    Game* game = Game::sharedGame();
    if (storedJumps == 0 && dead1 != dead2) storedJumps = game->levelJumps;
    if (dead1 && dead2 && game->levelJumps == storedJumps) {
        game->giveAchievement(17, false);
        achGiven = true;
    }
}

// ---------- level 18 ----------

Level_18::Level_18(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_18w"});
    createBody("land1");
    createBody("land2");
    createSpriteAndBody("stumb1");
    createSpriteAndBody("stumb2");
    createSpriteAndBody("stumb3");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood1front");
    createSpriteAndBody("wood2");
    createSpriteAndBody("wood3");
    createRollBox("roll1");
    createRollBox("roll2");
    createRollBox("roll3");
    createBeam("beam1");
    createBlade("blade1");
    createDoor("door1", createButton("button1"));
    createWater("water1", 0);
    placeSlotLine(*this, 1942.0f / 2048);
    createSprite("waterHide1");
    createSprite("waterHide2");
    createSprite("laminaria");
    createJoints();
}

void Level_18::update(float dt) {
    Level::update(dt);
    if (!achGiven && player && player->sprite && player->sprite->getPositionX() > 320) {
        Game::sharedGame()->giveAchievement(18, false);
        achGiven = true;
    }
}

// ---------- level 19 ----------

Level_19::Level_19(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_19w"});
    createBody("land1");
    createBody("land2");
    createSpriteAndBody("wood1");
    createPlatform("hide1", nullptr);
    createPlatform("hide2", nullptr);
    createSpriteWithGraphicsAndBody("gapPlat1", "gapPlat1");
    createSpriteWithGraphicsAndBody("gapPlat2", "gapPlat1");
    createSpriteAndBody("wood2");
    createWater("water1", 0);
    createSpriteAndBody("wood3");
    createSpriteAndBody("wood4");
    createBody("wood4a");
    createSpriteAndBody("wood5");
    createNinjaBox("ninja1");
    createRollBox("roll0");
    createRollBox("roll1");
    createRollBox("roll2");
    createDoor("door1", createButton("button1"));
    createSprite("waterHide1");
    createSprite("waterHide2");
    createSpriteWithGraphicsAndBody("laminaria1", "laminaria");
    createSpriteWithGraphicsAndBody("laminaria2", "laminaria");
    createSprite("wood5Back");
    createJoints();
}

// ---------- level 20 ----------

Level_20::Level_20(int number, const std::string& file) : Level(number, file) {
    createBody("land1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createBody("wood2a");
    createPlatform("hide1", nullptr);
    createPlatform("hide2", nullptr);
    createPlatform("hide3", nullptr);
    createRollBox("roll1");
    createRollBox("roll2");
    createBeam("beam1");
    createSpriteAndBody("stumb1");
    createSpriteAndBody("wood3");
    createNinjaBox("ninja1");
    createPlatform("hide4", createButton("button1"));
    createSpriteAndBody("stumb2");
    createJoints();
}

// ---------- level 21 ----------

Level_21::Level_21(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_21w"});
    createBody("land1");
    if (b2Body* land = createSpriteAndBody("land2"))
        if (engine::Sprite* s = spriteOf(land))
            s->setScale(engine::Stage::instance().getContentScaleFactor());
    createBody("land3");
    createSpriteAndBody("wood0");
    createNinjaBox("ninja1");
    createDoor("door1", createButton("button1"));
    createPlank("plank1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createBody("wood2a");
    for (const char* shuttle : {"hide1", "hide2", "hide3"})
        createPlatform(shuttle, nullptr);
    for (const char* box : {"roll1", "roll2", "roll3"})
        createRollBox(box);
    createWater("water1", 0);
    createSpriteAndBody("stumb2");
    createSpriteAndBody("stumb3");
    createSprite("stumb1");
    createSprite("wood1Back");
    createSpriteWithGraphicsAndBody("laminaria1", "laminaria");
    createSpriteWithGraphicsAndBody("laminaria2", "laminaria");
    createSprite("waterHide1");
    createSprite("waterHide2");
    createSpriteWithGraphics("waterHide3", "waterHide1");
    createSpriteWithGraphics("waterHide4", "waterHide2");
    createJoints();
}

// ---------- level 22 ----------

Level_22::Level_22(int number, const std::string& file) : Level(number, file) {
    const float csf = engine::Stage::instance().getContentScaleFactor();
    createBody("land1");
    createSpriteAndBody("stumb1");
    createSpriteAndBody("wood1");
    createBody("wood1a");
    createSpriteAndBody("stumb2");
    if (b2Body* close = createSpriteAndBody("close1"))
        if (engine::Sprite* s = spriteOf(close)) s->setScale(csf);
    createPlatform("hide1", createButton("button1"));
    createBeam("beam1");
    createRollBox("roll1");
    createNinjaBox("ninja1");
    createSpriteAndBody("wood2");
    createSpriteAndBody("wood3");
    createPlatform("hide2", createButton("button2"));
    createPlatform("hide3", createButton("button3"));
    createBlade("blade1");
    if (engine::Sprite* line = createSprite("line")) {
        line->setScaleX(csf * 1498 / 2048);
        line->setScaleY(csf * 0.75f);
    }
    createJoints();
}

// ---------- level 23 ----------

Level_23::Level_23(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_23w"});
    createBody("land1");
    createBody("land2");
    createSpriteAndBody("stumb1");
    createSpriteAndBody("stumb2");
    createPlatform("hide1", createButton("button1"));
    createRollBox("roll1");
    createWater("water1", 0);
    createSpriteAndBody("wood1");
    createBody("wood1a");
    createSpriteAndBody("wood2");
    createDoor("door1", createButton("button2"));
    createRollBox("roll2");
    createSpriteWithGraphicsAndBody("board1", "board2");
    createSpriteAndBody("board2");
    createSpriteAndBody("stumb3");
    createNinjaBox("ninja1");
    createSprite("laminaria");
    createSprite("waterHide1");
    createSprite("waterHide2");
    createSprite("plankBack1");
    createSpriteWithGraphics("plankBack2", "plankBack1");
    createSprite("wood1Add");
    createSpriteWithGraphics("wood2Add1", "wood2Add");
    createSpriteWithGraphics("wood2Add2", "wood2Add");
    createSprite("wood2Back");
    createSprite("wood3");
    createJoints();
}

void Level_23::update(float dt) {
    Level::update(dt);
    // Under the rock and on over the pool.
    if (!achGranted && player && player->sprite && player->sprite->getPositionX() > 896)
        achGranted = Game::sharedGame()->giveAchievement(20, false);
}

// ---------- level 24 ----------

Level_24::Level_24(int number, const std::string& file) : Level(number, file) {
    const float csf = engine::Stage::instance().getContentScaleFactor();
    addAtlases({"Level_24w"});
    createBody("land1");
    createBody("land2");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood3");
    createSpriteAndBody("wood4");
    createSpriteAndBody("wood5");
    button1 = createButton("button1");
    createRollBox("roll1");
    createNinjaBox("ninja1");
    createNinjaBox("ninja2");
    createNinjaBox("ninja3");
    createRollBox("static1");
    createRollBox("static2");
    createPlatform("hide1", createButton("button3"));
    createPlatform("hide2", createButton("button2"));
    createSpriteAndBody("gapPlat1");
    createSpriteWithGraphicsAndBody("gapPlat2", "gapPlat1");
    createWater("water1", 0);
    if (engine::Sprite* line = createSprite("line")) {
        line->setScaleX(csf * 2240 / 2048);
        line->setScaleY(csf * 0.75f);
    }
    createSpriteWithGraphics("laminaria1", "laminaria");
    createSpriteWithGraphics("laminaria2", "laminaria");
    createSprite("waterHide1");
    createSprite("waterHide2");
    createPlank("plank1");
    createSpriteAndBody("wood2");
    blade1 = createBlade("blade1");
    createJoints();
    // The saw sleeps until the lone button wakes it.
    if (blade1) {
        blade1->running = false;
        if (blade1->joint) blade1->joint->SetMotorSpeed(0);
    }
}

void Level_24::update(float dt) {
    Level::update(dt);
    if (button1 && button1->pressed && blade1) blade1->running = true;
}

bool Level_24::mayCrush(const LiveObject&) const {
    return false;
}

// ---------- level 25 ----------

Level_25::Level_25(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_25w"});
    createBody("land1");
    createBody("land2");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createBody("wood2a");
    createBody("wood2b");
    createDoor("door1", createButton("button1"));
    createBeam("beam1");
    createSpriteAndBody("plank1");
    createSpriteAndBody("wood3");
    createPlatform("hide1", createButton("button3"));
    createNinjaBox("ninja1");
    createRollBox("roll1");
    createSpriteAndBody("wood5");
    createBody("wood5a");
    // The ferries over the pool run fast.
    for (const char* shuttle : {"hide3", "hide5"})
        if (Platform* p = createPlatform(shuttle, nullptr)) p->speed = 2;
    createSpriteAndBody("wood6");
    createWater("water1", 0);
    for (const char* name : {"laminaria", "waterHide1", "waterHide2", "wood2Back"})
        createSprite(name);
    createJoints();
}

void Level_25::update(float dt) {
    Level::update(dt);
    // Out over the pool.
    if (!achGranted && player && player->sprite && player->sprite->getPositionX() > 2744)
        achGranted = Game::sharedGame()->giveAchievement(21, false);
}

// ---------- level 26 ----------

namespace {

// Keeps a swinging plank going: passing the bottom of its swing it is given its full speed again, in the
// way it is going.
void kickAtBottom(b2Body* plank, float bottomX) {
    if (!plank || plank->GetType() == b2_staticBody) return;
    if (std::fabs(plank->GetPosition().x - bottomX) >= 0.5f) return;
    plank->SetAwake(true);
    plank->SetLinearVelocity(b2Vec2(plank->GetLinearVelocity().x > 0 ? 6.44f : -6.44f, 0));
}

void setMovingBody(b2Body* body, float vx) {
    if (!body || body->GetType() == b2_staticBody) return;
    body->SetAwake(true);
    body->SetLinearVelocity(b2Vec2(vx, 0));
}

}  // namespace

Level_26::Level_26(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_26w"});
    createBody("land1");
    createBody("land2");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createBody("wood2a");
    createSpriteAndBody("wood3");
    createBody("wood3a");
    createSpriteAndBody("wood4");
    createBody("wood4a");
    Button* button1 = createButton("button1");
    createPlatform("hide1", button1);
    createPlatform("hide2", button1);
    createDoor("door1", createButton("button3"));
    button4 = createButton("button4");
    createDoor("door2", button4);
    plank1 = createSpriteAndBody("plank1");
    plank2 = createSpriteWithGraphicsAndBody("plank2", "plank1");
    createSpriteAndBody("nail1");
    createSpriteWithGraphicsAndBody("nail2", "nail1");
    createSpriteAndBody("stumb1");
    createWater("water1", 0);
    // The pool's right half: the same water again, its picture mirrored beside the first.
    if (Water* mirror = createWater("water1", 0.0001f); mirror && mirror->sprite) {
        engine::Sprite* s = mirror->sprite;
        s->setPositionX(s->getPositionX() + 2 * s->getBoundingBox().size.width);
        s->setScaleX(-s->getScaleX());
        if (mirror->waves) {
            mirror->waves->setPositionX(s->getPositionX());
            mirror->waves->setScaleX(-mirror->waves->getScaleX());
        }
    }
    for (int i = 1; i <= 4; ++i)
        createSpriteWithGraphics(numbered("laminaria%d", i), "laminaria", false);
    for (const char* name : {"wood2Back", "wood3Back", "wood4Back", "waterHide1", "waterHide2"})
        createSprite(name);
    createJoints();
    setMovingBody(plank1, -6.44f);
    setMovingBody(plank2, 6.44f);
    ninja1 = createNinjaBox("ninja1");
}

void Level_26::update(float dt) {
    Level::update(dt);
    kickAtBottom(plank1, 3.9f);
    kickAtBottom(plank2, 24.367f);
    // The ninja comes back until the ledge's button is pressed; a new one is worth nothing.
    if (ninja1 && !ninja1->alive && !(button4 && button4->pressed)) {
        if (NinjaBox* fresh = createNinjaBox("ninja1")) {
            ninja1 = fresh;
            ninja1->score = 0;
        }
        reset = false;
    } else if (reset) {
        return;
    }
    // Out of its mound, the ninja touches everything again.
    if (ninja1 && ninja1->body && ninja1->sprite && ninja1->sprite->getPositionX() > ninja1->x1) {
        engine::log("we reset nj1 collide!!!");
        ResetCollide(ninja1->body);
        reset = true;
    }
}

// ---------- level 27 ----------

Level_27::Level_27(int number, const std::string& file) : Level(number, file) {
    createBody("land1");
    for (const char* name : {"wood1", "wood2", "wood3", "wood5", "plane1"})
        createSpriteAndBody(name);
    createBlade("blade1");
    createBlade("blade2");
    button1 = createButton("button1");
    createDoor("door1", button1);
    createRollBox("roll1");
    ninja1 = createNinjaBox("ninja1");
    ninja2 = createNinjaBox("ninja2");
    roll2 = createRollBox("roll2");
    for (const char* shuttle : {"hide1", "hide2", "hide3"})
        createPlatform(shuttle, nullptr);
    if (engine::Sprite* line = createSpriteWithGraphics("line1", "line", false)) {
        const float csf = engine::Stage::instance().getContentScaleFactor();
        line->setScaleX(csf);
        line->setScaleY(csf * 0.75f);
    }
    for (const char* name : {"wood2Back", "wood5Back", "wood4"})
        createSprite(name);
    createJoints();
}

namespace {

// A ninja left sitting (static) by the level file wakes up and starts to move.
void wake(NinjaBox* ninja) {
    if (!ninja || !ninja->alive || !ninja->body || ninja->body->GetType() != b2_staticBody) return;
    ninja->body->SetType(b2_dynamicBody);
    ninja->body->SetAwake(true);
}

}  // namespace

void Level_27::update(float dt) {
    Level::update(dt);
    Game* game = Game::sharedGame();
    const float px = player && player->sprite ? player->sprite->getPositionX() : 0;
    const bool timeTrial = game->gameMode == 1;
    // Back to the start once the gate's button is down.
    if (!achGranted && game->checkPoint == 0 && !timeTrial && button1 && button1->pressed && px < -1360)
        achGranted = game->giveAchievement(23, false);
    // From the first checkpoint on (and in a time trial) the ninjas do not sit still: the first wakes once
    // the ball is past the first saw, the second once the first is dead.
    if (game->checkPoint == 1 || timeTrial) {
        if (px > 80) wake(ninja1);
        if (ninja1 && !ninja1->alive) wake(ninja2);
    }
    // From the second checkpoint on (and in a time trial) the roll box by the second saw comes back.
    if ((game->checkPoint == 2 || timeTrial) && px < 2400 && roll2 && !roll2->alive) {
        if (RollBox* fresh = createRollBox("roll2")) {
            roll2 = fresh;
            roll2->score = 0;
        }
    }
}

bool Level_27::ballDropsThrough(const b2Body* ball) const {
    return ball->GetPosition().x > 32.533333f && ball->GetPosition().x < 35.7f;
}

// ---------- level 28 ----------

Level_28::Level_28(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_28w"});
    createBody("land1");
    createBody("land2");
    createBody("land3");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createBody("wood2a");
    createSpriteAndBody("wood3");
    createSpriteAndBody("plat1");
    createSpriteWithGraphicsAndBody("plat2", "plat1");
    createSpriteWithGraphicsAndBody("plat3", "plat1");
    createWater("water1", 0);
    createWater("water2", 0);
    createDoor("door1", createButton("button1"));
    createRollBox("static1");
    createRollBox("static2");
    createSpriteAndBody("stumb1");
    beam1 = createBeam("beam1");
    createNinjaBox("ninja1");
    createSpriteAndBody("beamPlat");
    createSpriteAndBody("wood4");
    createSprite("wood2Back");
    if (engine::Sprite* weed = createSpriteWithGraphics("laminaria1", "laminaria", false))
        weed->setScaleX(engine::Stage::instance().getContentScaleFactor() * 1.2f);
    createSpriteWithGraphics("laminaria2", "laminaria", false);
    createSpriteWithGraphics("laminaria3", "laminaria", false);
    createSprite("waterHide1");
    createSprite("waterHide2");
    createSpriteWithGraphics("waterHide3", "waterHide1", false);
    createSpriteWithGraphics("waterHide4", "waterHide2", false);
    createJoints();
}

void Level_28::update(float dt) {
    Level::update(dt);
    // The beam is the only way over the second pool: sunk, or pushed back past the gate, it is lost.
    const engine::Sprite* beam = beam1 ? spriteOf(beam1) : nullptr;
    if (beam && player && player->sprite && player->sprite->getPositionX() < 2904)
        noWay(beam->getPositionY() < bounds.minY() || beam->getPositionX() < 1296);
}

void Level_28::adjustWideCamera(float u, float&, float& k) const {
    if (u > 0.15f && u <= 0.2f) k += (u - 0.15f) * 75 / 0.05f;
    if (u > 0.2f && u < 0.3f) k += 75;
    if (u >= 0.3f && u < 0.35f) k += (0.35f - u) * 75 / 0.05f;
}

// ---------- level 29 ----------

Level_29::Level_29(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_29w"});
    createBody("land1");
    createBody("land2");
    for (int i = 1; i <= 5; ++i)
        createSpriteAndBody(numbered("wood%d", i));
    for (const char* name : {"wood1a", "wood2a", "wood4a", "wood5a"})
        createBody(name);
    createBeam("beam1");
    createDoor("door1", createButton("button1"));
    createWater("water1", 0);
    createPlatform("hide1", createButton("button2"));
    createPlatform("hide2", nullptr);
    createPlatform("hide3", nullptr);
    createDoor("door2", createButton("button3"));
    createRollBox("roll1");
    createRollBox("roll2");
    ninja1 = createNinjaBox("ninja1");
    for (const char* name : {"wood2Back", "wood3Back", "wood4Back", "laminaria", "waterHide1", "waterHide2"})
        createSprite(name);
    if (engine::Sprite* label = createSprite("bossLabel"))
        label->setScale(engine::Stage::instance().getContentScaleFactor());
    createJoints();
}

void Level_29::update(float dt) {
    Level::update(dt);
    // The ninja always comes back out of its hut; a new one is worth nothing.
    if (ninja1 && !ninja1->alive) {
        if (NinjaBox* fresh = createNinjaBox("ninja1")) {
            ninja1 = fresh;
            ninja1->score = 0;
        }
        reset = false;
    }
    // Out of its hut, the ninja touches everything again.
    if (!reset && ninja1 && ninja1->body && ninja1->sprite && ninja1->x2 > ninja1->sprite->getPositionX()) {
        engine::log("we reset nj1 collide!!!");
        ResetCollide(ninja1->body);
        reset = true;
    }
    // Standing high over the far side, well above the top of the screen.
    if (!achGranted && player && player->sprite && player->onGround) {
        const engine::Vec2 p = player->sprite->getPosition();
        const float h = designSize().height;
        if (p.x > 1504 && p.y > h + 368) achGranted = Game::sharedGame()->giveAchievement(24, false);
    }
}

void Level_29::adjustWideCamera(float u, float& c, float&) const {
    if (u > 0.47f && u <= 0.49f) c -= 0.15f * (u - 0.47f) / 0.02f;
    if (u > 0.49f && u < 0.63f) c -= 0.15f;
    if (u >= 0.63f && u < 0.65f) c -= 0.15f * (0.65f - u) / 0.02f;
}

// ---------- level 30 ----------

Level_30::Level_30(int number, const std::string& file) : Level(number, file) {
    createBody("land1");
    const float widthShare = designSize().width * engine::Stage::instance().getContentScaleFactor() / 1024;
    if (landClip)
        if (engine::Node* tile = landClip->getChildByTag(0)) tile->setScaleX(widthShare);
    placeSlotLine(*this, widthShare);
    createBossBox(2);
}
