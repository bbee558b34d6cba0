// Volume 4's decor: the idle pictures of space, each waking now and then after a pause of its own, and the
// pieces laid out with them that the levels are played with: the speed-up pads, the gravitons and the exit
// teleport.

#include <cstdio>
#include <string>

#include "engine/actions.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "game/level/level.h"
#include "game/mechanisms/speed_up.h"

namespace {

constexpr int kMaxDecor = 50;
constexpr int kMaxSpeedUps = 25;
constexpr int kMaxGravitons = 15;
// A picture waits this many whole seconds, and up to four more, before each turn of its animation.
constexpr unsigned kShortestPause = 3;
constexpr unsigned kPauseChoices = 5;

}  // namespace

void Level::createDecorVol4() {
    createAnimation("decor_1", "decor_1", "2-8, 1", true, false);
    createAnimation("decor_2", "decor_2", "30=1, 30=2", true, true);
    createAnimation("decor_3", "decor_3", "2-9, 1", true, false);
    createAnimation("decor_4", "decor_4", "2-11, 1", true, false);

    // Each series ends at its first missing number.
    for (const std::string& name : doc.numberedNames("decor_", 1, kMaxDecor)) {
        const std::string g = doc.element(name).attribute("image").value();
        if (g.empty()) {
            engine::log("level %02d: \"%s\" names no image; left out", number, name.c_str());
            continue;
        }
        if (g == "decor_5") {
            createSpriteWithGraphics(name, "decor_5", false);
            continue;
        }
        engine::Sprite* s = createSpriteWithGraphics(name, g + "_0001", false);
        if (!s) continue;
        if (g == "decor_2") {
            s->setZOrder(0);
            runAnimation(s, "decor_2");
            continue;
        }
        // The pause is drawn once per picture, from the attempt's own generator, so a replay matches.
        const unsigned pause = kShortestPause + unsigned(random() % kPauseChoices);
        engine::Animation* animation = engine::AnimationCache::instance().getAnimation(g);
        if (!animation) {
            engine::log("level %02d: \"%s\" shows \"%s\", which has no animation; it stays still", number,
                        name.c_str(), g.c_str());
            continue;
        }
        s->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::DelayTime::create(float(pause)),
                                     engine::Animate::create(engine::Ptr<engine::Animation>(animation)))));
    }

    for (const std::string& name : doc.numberedNames("speedUp_", 1, kMaxSpeedUps))
        engine::make<SpeedUp>(this, name);  // kept by the level

    if (isBoss) return;
    for (const std::string& name : doc.numberedNames("grav_", 1, kMaxGravitons))
        createGraviton(name);
    createExitTeleport();
}
