#pragma once
// The small scenes the golden-image tests draw, shared with the rasteriser-threads test.

#include <string>

#include "engine/assets.h"
#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/frame_cache.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"

namespace golden_scenes {

using namespace engine;

// Fresh caches and the test atlas.
inline bool loadAtlas() {
    Stage::resetInstance();
    Assets::resetInstance();
    TextureCache::resetInstance();
    FrameCache::resetInstance();
    Texture::setDefaultPixelFormat(PixelFormat::RGBA8888);
    Assets::instance().setSearchPaths({std::string(TUMBO_FIXTURE_DIR) + "/atlas"});
    return FrameCache::instance().addSpriteFramesWithFile("sheet.plist");
}

inline Ptr<Sprite> sprite(const char* frame, float x, float y) {
    Ptr<Sprite> s = Sprite::createWithSpriteFrameName(frame);
    s->setPosition(x, y);
    return s;
}

// 160x96: plain, flipped and rotated sprites of the unrotated and the rotated frame, tinted, trimmed.
inline Ptr<Node> spritesScene() {
    Ptr<Node> root = make<Node>();
    root->addChild(sprite("arrow.png", 22, 48));
    Ptr<Sprite> s = sprite("arrow_rot.png", 60, 48);
    s->setFlippedX(true);
    root->addChild(s);
    s = sprite("arrow_rot.png", 100, 50);
    s->setRotation(30);
    s->setScale(0.8f);
    root->addChild(s);
    s = sprite("arrow.png", 138, 46);
    s->setFlippedY(true);
    s->setRotation(-45);
    s->setOpacity(160);
    root->addChild(s);
    s = sprite("dot.png", 12, 12);
    s->setColor(Color3B{255, 64, 64});
    s->setScale(1.5f);
    root->addChild(s);
    s = sprite("soft", 148, 84);
    s->setScale(1.5f);
    root->addChild(s, -1);
    return root;
}

// 128x64: a red/blue field seen through a circle (left) and outside a soft disc (right, alpha threshold).
inline Ptr<Node> clippingScene() {
    Ptr<Node> root = make<Node>();
    auto field = [](float x0) {
        Ptr<DrawNode> d = DrawNode::create();
        for (int i = 0; i < 8; ++i)
            d->drawSolidRect(Vec2(x0 + i * 8.0f, 0), Vec2(x0 + i * 8.0f + 8, 64),
                             i % 2 ? Color4F(1, 0, 0, 1) : Color4F(0, 0.4f, 1, 1));
        return d;
    };
    Ptr<DrawNode> circle = DrawNode::create();
    circle->drawSolidCircle(Vec2(32, 32), 24, 48, Color4F(1, 1, 1, 1));
    Ptr<ClippingNode> normal = ClippingNode::create(circle);
    normal->addChild(field(0));
    root->addChild(normal);

    Ptr<Sprite> disc = sprite("soft", 96, 32);
    disc->setScale(3);
    Ptr<ClippingNode> inverted = ClippingNode::create(disc);
    inverted->setInverted(true);
    inverted->setAlphaThreshold(0.5f);
    inverted->addChild(field(64));
    root->addChild(inverted);
    return root;
}

// 128x96: segments of several widths, a dashed line, a concave polygon filled and outlined, circles,
// dots, and a draw hook that draws with the renderer.
inline Ptr<Node> drawNodeScene() {
    Ptr<Node> root = make<Node>();
    Ptr<DrawNode> d = DrawNode::create();
    d->drawSegment(Vec2(8, 8), Vec2(120, 8), 1, Color4F(1, 1, 1, 1));
    d->drawSegment(Vec2(8, 16), Vec2(120, 24), 4, Color4F(1, 0.5f, 0, 1));
    d->drawDashedLine(Vec2(8, 34), Vec2(120, 34), 8, 3, Color4F(0.2f, 1, 0.2f, 1));
    std::vector<Vec2> arrowHead = {Vec2(10, 44), Vec2(40, 44), Vec2(40, 40), Vec2(56, 54),
                                   Vec2(40, 68), Vec2(40, 64), Vec2(10, 64)};  // concave
    d->drawPolygon(arrowHead, Color4F(0.2f, 0.4f, 1, 0.8f), 2, Color4F(1, 1, 1, 1));
    d->drawCircle(Vec2(80, 56), 14, 32, Color4F(1, 1, 0, 1), 2);
    d->drawSolidCircle(Vec2(108, 56), 10, 24, Color4F(1, 0, 1, 0.5f));
    d->drawDot(Vec2(20, 84), 5, Color4F(0, 1, 1, 1));
    d->drawRect(Vec2(36, 76), Vec2(60, 92), Color4F(1, 0, 0, 1), 1);
    root->addChild(d);
    root->addChild(CustomDrawNode::create([](Renderer& r, const AffineTransform& t) {
        r.drawDashedLine(t, Vec2(70, 80), Vec2(124, 92), 4, 2, Color4F(1, 1, 1, 1));
        Vec2 tri[3] = {Vec2(100, 74), Vec2(124, 74), Vec2(112, 88)};
        r.drawPolygon(t, tri, 3, Color4F(0, 0.8f, 0.3f, 1), 1, Color4F(0, 0, 0, 1));
    }));
    return root;
}

// 128x64: bars (left to right, top to bottom, from the middle) and radial timers (clockwise, reversed).
inline Ptr<Node> progressScene() {
    Ptr<Node> root = make<Node>();
    struct Timer {
        ProgressTimer::Type type;
        Vec2 mid, rate;
        float pct;
        bool reverse;
        Vec2 pos;
    } timers[] = {
        {ProgressTimer::Type::Bar, {0, 0.5f}, {1, 0}, 60, false, {18, 32}},
        {ProgressTimer::Type::Bar, {0.5f, 1}, {0, 1}, 40, false, {50, 32}},
        {ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, 30, false, {82, 32}},
        {ProgressTimer::Type::Radial, {0.5f, 0.5f}, {1, 1}, 70, true, {112, 32}},
    };
    for (const Timer& s : timers) {
        Ptr<ProgressTimer> p = ProgressTimer::create(Sprite::createWithSpriteFrameName("arrow_rot.png"));
        p->setType(s.type);
        p->setMidpoint(s.mid);
        p->setBarChangeRate(s.rate);
        p->setPercentage(s.pct);
        p->setReverseDirection(s.reverse);
        p->setPosition(s.pos);
        p->setScale(0.85f);
        root->addChild(p);
    }
    return root;
}

}  // namespace golden_scenes
