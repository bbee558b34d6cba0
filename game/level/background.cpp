#include "game/level/background.h"

#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "engine/stage.h"
#include "game/app/game.h"
#include "game/level/level.h"

namespace {

constexpr float kFarScale[] = {1.1577f, 1.8282f, 1.5f, 1.5f};
constexpr float kNearScale[] = {1.7448f, 1.488f, 2.3297f, 0.0f};

// The near picture is laid out for a 768-point-high screen; lower screens cut its top off.
constexpr float kNearBaseHeight = 768;
// Level 60 lowers a tall far picture so its centre sits this far below the middle of the screen.

engine::Ptr<engine::Sprite> picture(const char* frame, int vol) {
    engine::Ptr<engine::Sprite> s = engine::Sprite::createWithSpriteFrameName(frame);
    if (!s->hasContent()) engine::log("background: no \"%s\" for volume %d; it stays empty", frame, vol);
    return s;
}

}  // namespace

float Background::farScale(int v) {
    return v >= 1 && v <= 4 ? kFarScale[v - 1] : 0.0f;
}

float Background::nearScale(int v) {
    return v >= 1 && v <= 4 ? kNearScale[v - 1] : 0.0f;
}

engine::Ptr<Background> Background::create(Level* level) {
    return engine::make<Background>(level);
}

Background::Background(Level* l) : level(l), hold_(l) {
    if (!level) {
        engine::log("background: no level");
        return;
    }
    vol = level->vol;
    if (vol < 1 || vol > 4) {
        engine::log("background: volume %d has no background", vol);
        return;
    }
    level->background = this;
    char group[16];
    std::snprintf(group, sizeof group, "Back_%02d", vol);
    if (Game* game = Game::sharedGame()) game->addGraphics(group);

    const float csf = engine::Stage::instance().getContentScaleFactor();
    const engine::Size design = level->designSize();
    const float W = design.width, H = design.height;
    const bool centred = level->centresBackground();

    engine::Ptr<engine::Sprite> far = picture("back1", vol);
    far->setScale(farScale(vol) * csf);
    far->setAnchorPoint(engine::Vec2(centred ? 0.5f : 0.0f, vol == 4 ? 0.5f : 1.0f));
    far->setPosition(engine::Vec2(centred ? W / 2 : 0.0f, vol == 4 ? H / 2 : H));
    if (const float drop = level->backgroundDrop();
        drop > 0 && far->getBoundingBox().size.height / 2 >= H / 2 + drop)
        far->setPosition(engine::Vec2(far->getPosition().x, H / 2 - drop));
    back1 = far.get();
    addChild(far);

    if (vol != 4) {
        engine::Ptr<engine::Sprite> near = picture("back2", vol);
        near->setScale(nearScale(vol) * csf);
        near->setAnchorPoint(engine::Vec2(0, 0));
        near->setPosition(engine::Vec2(0, H - kNearBaseHeight));
        if (vol == 2) {
            // Two pictures wide, overlapping by 2 points so no seam shows.
            engine::Ptr<engine::Sprite> twin = picture("back2", vol);
            twin->setAnchorPoint(engine::Vec2(0, 0));
            twin->setPosition(engine::Vec2(near->getContentSize().width - 2, 0));
            near->addChild(twin);
        }
        back2 = near.get();
        addChild(near);
    }

    setVisible(true);
    // Boss arenas and levels with a centred picture are one screen of their own: the picture stands still.
    if (!level->isBoss && !centred) {
        update(1.0f / 60.0f);
        scheduleUpdate();
    }
}

Background::~Background() {
    if (level && level->background == this) level->background = nullptr;
}

void Background::update(float) {
    if (!level || !back1) return;
    float f = level->scrollFraction;
    if (!std::isfinite(f)) f = 0;  // a level exactly one screen wide has no scroll range
    const float W = level->designSize().width;
    back1->setPositionX(-f * (back1->getBoundingBox().size.width - W));
    if (back2) {
        const float k = vol == 2 ? 2.0f : 1.0f;
        back2->setPositionX(-f * (k * back2->getBoundingBox().size.width - W));
    }
}
