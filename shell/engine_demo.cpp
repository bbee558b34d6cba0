/*
 * Builds a small scene of looping boxes and labels around one white block that can be steered. The
 * input methods only record what is wanted, in left_, right_, jump_ and targetX_; step(),
 * scheduled on the block by createScene(), turns that into movement once per call. view() reports
 * the same state in metres for a bot. Both step() and view() return early while block_ is null.
 */
#include "shell/engine_demo.h"

#include <cmath>

#include "engine/actions.h"
#include "engine/color_layer.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/stage.h"

namespace shell {

using engine::Color4B;
using engine::ColorLayer;
using engine::Ptr;
using engine::Vec2;

namespace {
constexpr float kBlockSize = 48;
constexpr float kSpeed = 240;  // points per second
constexpr float kJumpSpeed = 560;
constexpr float kGravity = 1400;
constexpr float kPtm = 48;  // points per metre, as the game's physics counts
}  // namespace

Ptr<engine::Scene> EngineDemo::createScene() {
    auto& stage = engine::Stage::instance();
    engine::Size win = stage.getWinSize();
    width_ = win.width;
    // Both the height of the floor strip and the y the block rests at, so the block stands on the
    // strip's top edge.
    ground_ = win.height / 6;

    auto scene = engine::Scene::create();
    scene->addChild(ColorLayer::create(Color4B(40, 44, 64, 255)));
    auto floor = ColorLayer::create(Color4B(70, 120, 70, 255), win.width, ground_);
    scene->addChild(floor);

    // A few shapes on actions: moves, turns, fades and eases all visible at a glance.
    const Color4B colors[] = {Color4B(230, 90, 80, 255), Color4B(240, 200, 70, 255),
                              Color4B(90, 170, 230, 255), Color4B(180, 110, 220, 255)};
    for (int i = 0; i < 4; ++i) {
        auto box = ColorLayer::create(colors[i], 64, 64);
        box->setIgnoreAnchorPointForPosition(false);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Box 0 sits at 0.45 of the height and takes 1.5 s each way, box 3 at 0.75 and 3 s, so the
        // rows drift out of step.
        float y = win.height * (0.45f + 0.1f * static_cast<float>(i));
        box->setPosition(Vec2(win.width * 0.15f, y));
        float d = 1.5f + 0.5f * static_cast<float>(i);
        // The two moves are equal and opposite, from 0.15 to 0.85 of the width and back, so
        // repeating them never shifts the box.
        auto there = engine::EaseSineInOut::create(engine::MoveBy::create(d, Vec2(win.width * 0.7f, 0)));
        auto back = engine::EaseSineInOut::create(engine::MoveBy::create(d, Vec2(-win.width * 0.7f, 0)));
        box->runAction(engine::RepeatForever::create(engine::Sequence::create(there, back)));
        box->runAction(
            engine::RepeatForever::create(engine::RotateBy::create(3.0f, 100.0f * (i % 2 ? -1 : 1))));
        scene->addChild(box);
    }

    auto title = engine::Label::createWithSystemFont("Tumbo engine demo", "Default", 44);
    // Without a usable font the scene is still built, only without this text.
    if (title && title->isValid()) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(Vec2(win.width / 2, win.height * 0.88f));
        title->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeTo::create(1.2f, 120), engine::FadeTo::create(1.2f, 255))));
        scene->addChild(title);
    } else {
        engine::log("shell: engine demo without its title: no font");
    }
    auto hint = engine::Label::createWithSystemFont("arrows / A D steer, Up / W / Space jump", "Default", 22);
    if (hint && hint->isValid()) {
        hint->setAnchorPoint(Vec2(0.5f, 0.5f));
        hint->setPosition(Vec2(win.width / 2, win.height * 0.78f));
        scene->addChild(hint);
    }

    auto block = ColorLayer::create(Color4B(250, 250, 250, 255), kBlockSize, kBlockSize);
    block->setPosition(Vec2(win.width * 0.1f, ground_));
    block_ = block.get();
    scene->addChild(block, 5);
    // The steered block is stepped with the frame's dt only, so a replay moves it identically.
    block->schedule([this](float dt) { step(dt); }, "demo.step");
    engine::log("%s", kLogLine);
    return scene;
}

void EngineDemo::keyPressed(int code) {
    if (code == engine::kKeyDpadLeft) left_ = true;
    if (code == engine::kKeyDpadRight) right_ = true;
    if (code == engine::kKeyDpadUp || code == engine::kKeyButtonA || code == engine::kKeyDpadCenter)
        jump_ = true;
    // Any key, even one that does not steer, cancels the touch target; a negative value stands for
    // no target.
    targetX_ = -1;
}

void EngineDemo::keyReleased(int code) {
    if (code == engine::kKeyDpadLeft) left_ = false;
    if (code == engine::kKeyDpadRight) right_ = false;
    if (code == engine::kKeyDpadUp || code == engine::kKeyButtonA || code == engine::kKeyDpadCenter)
        jump_ = false;
}

void EngineDemo::touchAt(float x) {
    targetX_ = x;
}

void EngineDemo::step(float dt) {
    if (!block_) return;
    Vec2 p = block_->getPosition();
    float vx = 0;
    if (targetX_ >= 0) {
        // Measured from the block's centre, since p.x is its left edge: a target of 500 with the
        // block at 400 gives 500 - 424 = 76.
        float d = targetX_ - (p.x + kBlockSize / 2);
        // Closer than one frame's travel (4 points at 60 fps) counts as arrived; otherwise the
        // block would overshoot and swing around the target.
        if (std::fabs(d) < kSpeed * dt)
            targetX_ = -1;
        else
            vx = d > 0 ? kSpeed : -kSpeed;
    }
    // Keys add to the touch speed, and left and right held together cancel out.
    if (right_) vx += kSpeed;
    if (left_) vx -= kSpeed;
    bool onGround = p.y <= ground_;
    // jump_ stays set while the key is held, so the block jumps again on every landing. A jump
    // rises about 560 * 560 / (2 * 1400) = 112 points and lasts about 0.8 s.
    if (onGround && jump_) vy_ = kJumpSpeed;
    vy_ -= kGravity * dt;
    p.x += vx * dt;
    p.y += vy_ * dt;
    // Gravity pulls at a resting block in every step too; putting it back at exactly ground_ with
    // no speed keeps the ground test true and stops the fall speed from building up.
    if (p.y <= ground_) {
        p.y = ground_;
        vy_ = 0;
    }
    // Off one side, back in on the other.
    if (p.x > width_) p.x = -kBlockSize;
    // Strict comparisons keep the two wraps apart: a block just put at -kBlockSize or width_ does
    // not trigger the other one.
    if (p.x < -kBlockSize) p.x = width_;
    block_->setPosition(p);
    lastVx_ = vx;
}

BotView EngineDemo::view(long frame) const {
    BotView v;
    v.frame = frame;
    if (!block_) return v;
    v.hasPlayer = true;
    Vec2 p = block_->getPosition();
    v.position = Vec2(p.x / kPtm, p.y / kPtm);
    // Full speed is 240 / 48 = 5 metres per second. blockedAhead and gapAhead keep their false
    // defaults, so RightBot could jump here only through its stuck count, which a block running at
    // 5 keeps at 0.
    v.velocity = Vec2(lastVx_ / kPtm, vy_ / kPtm);
    v.onGround = p.y <= ground_;
    return v;
}

}  // namespace shell
