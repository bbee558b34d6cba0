// Volume 5's decor: the cave wall seen only through the cave's own outline, the bats and pieces laid out
// from the file, and the hazards and mechanisms that come with them: the thorns, the stairs, the guns and
// the exit door, without which no cave can be left. Nothing is placed by chance.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/animation.h"
#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/sprite_batch_node.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "physics/body_record.h"

namespace {

constexpr int kMaxDecor = 499;
constexpr int kMaxThorns = 199;
constexpr int kMaxStairs = 4;
constexpr int kMaxEmitters = 14;
constexpr size_t kMaxMaskPoints = 10;
constexpr int kBatchCapacity = 29;
constexpr float kBatLookPause = 7;  // seconds between a bat's looks about

}  // namespace

void Level::createCaveVol5() {
    engine::Ptr<engine::DrawNode> mask = engine::DrawNode::create();
    mask->setAnchorPoint(engine::Vec2(0, 0));
    mask->setPosition(0, 0);
    int polygon = 0;
    for (pugi::xml_node p : doc.element("caveMask").children()) {
        if (p.type() != pugi::node_element) continue;
        ++polygon;
        std::vector<engine::Vec2> points;
        for (pugi::xml_node v : p.children()) {
            if (v.type() != pugi::node_element) continue;
            if (points.size() == kMaxMaskPoints) {
                engine::log(
                    "level %02d: cave mask polygon %d has more than %zu points; the rest are left out",
                    number, polygon, kMaxMaskPoints);
                break;
            }
            const engine::Vec2 at = units().toPoints(
                FilePoint{LevelFile::readNumber(v.attribute("x")), LevelFile::readNumber(v.attribute("y"))});
            if (std::isfinite(at.x) && std::isfinite(at.y)) points.push_back(at);
        }
        if (points.size() < 3) {
            engine::log("level %02d: cave mask polygon %d has fewer than 3 points; left out", number,
                        polygon);
            continue;
        }
        mask->drawSolidPoly(points, engine::Color4F(1, 1, 1, 1));
    }
    engine::Ptr<engine::ClippingNode> cave = engine::ClippingNode::create(mask);
    caveClip = cave.get();
    addChild(cave);

    engine::Ptr<engine::SpriteBatchNode> wall =
        engine::SpriteBatchNode::create("Volume_05.png", kBatchCapacity);
    cave->addChild(wall);
    const engine::Size tile = engine::Sprite::createWithSpriteFrameName("back5")->getContentSize();
    // A frame the atlas lacks has no size: one tile then, not an endless wall.
    if (!(tile.width > 1) || !(tile.height > 1)) {
        engine::log("level %02d: the cave wall's tile \"back5\" has no size; the wall is left out", number);
        return;
    }
    for (float x = bounds.minX(); x < bounds.maxX(); x += tile.width - 1)
        for (float y = bounds.minY(); y < bounds.maxY(); y += tile.height - 1) {
            engine::Ptr<engine::Sprite> piece = engine::Sprite::createWithSpriteFrameName("back5");
            piece->setAnchorPoint(engine::Vec2(0, 0));
            piece->setPosition(x, y);
            wall->addChild(piece);
        }
}

void Level::createDecorVol5() {
    createCaveVol5();
    createAnimation("bat_look", "bat", "30=1, 30=2, 1, 30=3, 4", true, false);

    // Each series ends at its first missing number.
    for (const std::string& name : doc.numberedNames("decor_", 1, kMaxDecor)) {
        const std::string g = doc.element(name).attribute("image").value();
        if (g.empty()) {
            engine::log("level %02d: \"%s\" names no image; left out", number, name.c_str());
            continue;
        }
        if (isBoss && g.find("stairs") != std::string::npos) continue;  // the boss makes those
        engine::Sprite* s = createSpriteWithGraphics(name, g, false);
        if (!s || g != "bat_0004") continue;
        engine::Animation* look = engine::AnimationCache::instance().getAnimation("bat_look");
        if (!look) continue;
        s->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::DelayTime::create(kBatLookPause),
                                     engine::Animate::create(engine::Ptr<engine::Animation>(look)))));
    }

    for (const std::string& name : doc.numberedNames("thorn", 0, kMaxThorns))
        if (b2Body* b = createSpriteWithGraphicsAndBody(name, "thorn")) physics::record(b)->isDeadly = true;

    if (isBoss) return;
    for (const std::string& name : doc.numberedNames("stairs_", 0, kMaxStairs))
        createStairs(name);
    for (const std::string& name : doc.numberedNames("emitter_", 0, kMaxEmitters))
        createEmitter(name);
    createKeyDoor(0);  // the exit
}

void Level::startSpinVol5() {
    // The ball rolls in spinning, the way the cave's mouth leans.
    static constexpr int kForward[] = {63, 64, 67, 68, 69, 73, 74};
    if (isBoss || Game::sharedGame()->gameMode != 0 || Game::sharedGame()->checkPoint != 0) return;
    b2Body* ball = playerBody();
    if (!ball) return;
    bool forward = false;
    for (int n : kForward)
        forward = forward || n == number;
    ball->SetAwake(true);
    ball->SetAngularVelocity(forward ? kStartSpin : -kStartSpin);
}
