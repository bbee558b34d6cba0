#include "game/mechanisms/star.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "physics/body_record.h"

namespace {

constexpr float kSwingAngle = 13;    // degrees either way
constexpr float kSwingTime = 0.66f;  // seconds per half swing
constexpr uint8_t kFlightOpacity = 80;
constexpr float kDefaultRadius = 24;  // points: half the star picture

std::string starName(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "star%d", n);
    return buf;
}

// A star written as a bare point (no shape, or a circle of no size) could never be touched, and a solid
// point would stop the ball: such a star is given a sensor disc as big as its picture.
void giveShapelessStarADisc(physics::World& world, b2Body* body, const engine::Sprite* sprite) {
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* s = f->GetShape();
        if (s->GetType() != b2Shape::e_circle || s->m_radius > 0) return;
    }
    if (world.isLocked()) return;  // fixtures cannot be swapped inside a step
    while (b2Fixture* f = body->GetFixtureList())
        world.destroyFixture(f);
    float radius = kDefaultRadius;
    if (sprite) {
        const engine::Size size = sprite->getContentSize();
        const float half = 0.5f * std::max(size.width, size.height);
        if (std::isfinite(half) && half > 0) radius = half;
    }
    b2CircleShape disc;
    disc.m_radius = radius / PTM_RATIO;
    b2FixtureDef def;
    def.shape = &disc;
    def.isSensor = true;
    world.createFixture(body, def);
}

}  // namespace

Star::Star(Level* lvl, int n) : GameObject(lvl), name(starName(n)) {
    if (!level) return;
    b2Body* b = level->createSpriteWithGraphicsAndBody(name, "star");
    if (!b) {
        // Its picture is already on the level: a star nobody can take is not shown either.
        engine::log("level %02d: \"%s\" has no body; no star there", level->number, name.c_str());
        if (engine::Sprite* s = level->getSprite(name)) s->setVisible(false);
        collected = true;
        return;
    }
    setBody(b);
    // A star is taken on a disc round its point; a file that gives it no anchor means the picture to sit
    // on that disc, not to hang off it by a corner (and swing about that corner).
    if (sprite && std::isnan(level->doc.number(name, "dx", NAN)) &&
        std::isnan(level->doc.number(name, "dy", NAN)))
        sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (level->world) giveShapelessStarADisc(*level->world, b, sprite);
    const float ach = level->doc.number(name, "ach", 0);
    achievement = std::isfinite(ach) && ach > 0 && ach < 1000 ? int(ach) : 0;
    if (!sprite) return;
    sprite->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateTo::create(kSwingTime, kSwingAngle),
                                 engine::RotateTo::create(kSwingTime, -kSwingAngle))));
    // The caves' stars hang in front of the ball.
    if (level->vol == 5 && level->player && level->player->sprite && sprite->getParent())
        sprite->getParent()->reorderChild(sprite, level->player->sprite->getZOrder() + 1);
}

// Adds up the straight lines through the curve's control points and allows one second per screen
// width. From (0, 0) on a 1000 by 750 screen that is about 1403 points, or 1.4 s. The last line is
// measured to the screen corner, though the flyer stops short of it.
float Star::flightDuration(engine::Vec2 s, engine::Size design) {
    const float W = design.width, H = design.height;
    const engine::Vec2 c1(s.x + (W - s.x) * 0.5f, s.y + 50);
    const engine::Vec2 c2(W - 250, H - (H - s.y) * 0.75f);
    const engine::Vec2 corner(W, H);
    auto length = [](engine::Vec2 a, engine::Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); };
    if (!(W > 0)) return 0;
    const float t = (length(s, c1) + length(c1, c2) + length(c2, corner)) / W;
    return std::isfinite(t) ? t : 0;
}

float Star::flyToCounter(engine::Vec2 from) {
    const engine::Size design = level->designSize();
    const float W = design.width, H = design.height;
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    // With no scene there is nothing to draw on, but the caller still needs a delay for the bar.
    if (!scene) return flightDuration(from, design);
    const engine::Vec2 at = scene->convertToNodeSpace(from);
    const float T = flightDuration(at, design);
    engine::Ptr<engine::Sprite> flyer = engine::Sprite::createWithSpriteFrameName("star");
    flyer->setPosition(at);
    engine::BezierConfig path;
    path.controlPoint1 = engine::Vec2(at.x + (W - at.x) * 0.5f, at.y + 50);
    path.controlPoint2 = engine::Vec2(W - 250, H - (H - at.y) * 0.75f);
    path.endPosition = engine::Vec2(W - 200, H - 40);
    flyer->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::BezierTo::create(T, path), engine::FadeTo::create(T, kFlightOpacity)),
        engine::RemoveSelf::create()));
    // Over the level and its HUD.
    int top = 0;
    for (const auto& child : scene->getChildren())
        top = std::max(top, child->getZOrder());
    scene->addChild(flyer, top + 1);
    return T;
}

void Star::update(float) {
    if (collected || !level || !touchPlayer()) return;
    Game* game = Game::sharedGame();
    collected = true;
    game->playEffect("star");
    engine::Vec2 from;
    if (sprite) {
        sprite->stopAllActions();
        sprite->setVisible(false);
        // The flyer belongs to the scene and not to the scrolling level, so the position is taken
        // in world coordinates.
        from = sprite->getParent() ? sprite->getParent()->convertToWorldSpace(sprite->getPosition())
                                   : sprite->getPosition();
    }
    const float T = flyToCounter(from);
    // Points of a star beyond the checkpoint stay pending; those of one behind it are committed at
    // once.
    level->earnScore(score, T, level->overCheckPoint(name));
    game->addCollectedStar();
    if (achievement > 0) game->giveAchievement(achievement, false);
    ++level->segmentStars;
    // This mark lets shouldCreate() leave the star out after a restart, in volumes above 3, once
    // it lies behind the checkpoint.
    game->takeObj(name);
}
