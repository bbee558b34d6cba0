#include "game/mechanisms/key_door.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions.h"
#include "engine/log.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/level/numbered.h"
#include "physics/body_record.h"

namespace {

constexpr float kFlightSpeed = 750;  // points a second from the first key to the door
constexpr float kKeyTurn = 540;      // degrees a second while flying
constexpr float kFadeLead = 0.2f;    // the door starts fading this long before the keys arrive
constexpr float kFadeTime = 0.5f;

// The lock sits a little lower (or higher) in a few doors whose pictures are drawn that way.
struct LockShift {
    int level;
    int key;  // -1: every door but the exit; -2: any door
    float dy;
};
constexpr LockShift kLockShifts[] = {
    {63, 1, -12}, {64, 1, -12}, {65, -1, -12}, {67, 1, -12},
    {67, 2, -12}, {68, 2, -12}, {69, 1, -10},  {74, 1, 12},
};

float lockShift(int level, int k) {
    for (const LockShift& s : kLockShifts)
        if (s.level == level && (s.key == k || (s.key == -1 && k != 0))) return s.dy;
    return 0;
}

}  // namespace

KeyDoor* Level::createKeyDoor(int k) {
    const std::string door = numbered("door%d", k);
    if (!doc.has(door)) {
        engine::log("level %02d: key door %d not created: no element \"%s\"", number, k, door.c_str());
        return nullptr;
    }
    KeyDoor* made = engine::make<KeyDoor>(this, k).get();  // kept by the level
    if (!made->body) return nullptr;
    if (k == 0) keyDoor = made;
    return made;
}

KeyDoor::Names KeyDoor::namesFor(int n, int k, const std::vector<int>& shuffled) {
    Names names;
    if (n == 67 && k >= 2) {
        const size_t i = size_t(k - 2);
        // Without a shuffle (a script that made none) each door keeps its own key.
        const int keyNumber = i < shuffled.size() ? shuffled[i] : k;
        names = {{numbered("key%d", keyNumber)}, "door2", "lock2", "key2"};
    } else if (n == 68 && k == 1) {
        names = {{"key1b"}, "door1Long", "lock1", "key1"};
    } else if (n == 68 && k > 2) {
        names = {{"key3"}, "door1", "lock1", "key1"};
    } else if (n == 70) {
        names = {{"key0"}, "door0", "lock0", "key0"};
    } else if (n == 74 && k >= 2) {
        names = {{"key21", "key22", "key23"}, "door2", "lock2", "key2"};
    } else if (n == 74 && k == 1) {
        names = {{"key1"}, "door1Middle", "lock1", "key1"};
    } else {
        names = {{numbered("key%d", k)}, numbered("door%d", k), numbered("lock%d", k), numbered("key%d", k)};
    }
    return names;
}

std::vector<int> KeyDoor::shuffleKeys(std::mt19937& random) {
    std::vector<int> keys = {2, 3, 4};
    for (size_t i = 1; i <= 2; ++i)
        std::swap(keys[i], keys[random() % (i + 1)]);
    return keys;
}

KeyDoor::KeyDoor(Level* lvl, int k) : GameObject(lvl), key(k) {
    isExit = k == 0;
    if (!level) return;
    const Names names = namesFor(level->number, k, level->shuffledKeys);
    keyNames = names.keys;
    const std::string doorName = numbered("door%d", k);
    b2Body* b = level->createSpriteWithGraphicsAndBody(doorName, names.door);
    if (!b) {
        engine::log("level %02d: \"%s\" has no body; no key door %d", level->number, doorName.c_str(), k);
        if (engine::Sprite* s = level->getSprite(doorName)) s->setVisible(false);
        return;
    }
    setBody(b);

    engine::Ptr<engine::Sprite> lockSprite = engine::Sprite::createWithSpriteFrameName(names.lock);
    lockSprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size size = sprite->getContentSize();
    lockSprite->setPosition(size.width / 2, size.height / 2 + lockShift(level->number, k));
    lockSprite->setRotation(-sprite->getRotation());
    sprite->addChild(lockSprite);
    sprite->setCascadeOpacityEnabled(true);
    lock = lockSprite.get();

    for (const std::string& keyName : keyNames) {
        b2Body* keyBody = level->createSpriteWithGraphicsAndBody(keyName, names.keyFrame);
        if (!keyBody) {
            // A key the file lacks: the door opens by its other keys, or stays shut.
            engine::log("level %02d: key door %d: no key \"%s\"", level->number, k, keyName.c_str());
            if (engine::Sprite* s = level->getSprite(keyName)) s->setVisible(false);
            continue;
        }
        keyBodies.push_back(keyBody);
        keySprites.push_back(dynamic_cast<engine::Sprite*>(physics::spriteOf(keyBody)));
    }

    const pugi::xml_attribute checkAttr = level->doc.element(doorName).attribute("check");
    const float c = checkAttr ? LevelFile::readNumber(checkAttr) : float(kNeverOpen);
    check = std::isfinite(c) ? int(std::clamp(c, -1.0f, float(kNeverOpen))) : kNeverOpen;
    Game* game = Game::sharedGame();
    engine::log("door %d %d %d", k, check, game->checkPoint);
    if (game->checkPoint >= check) {
        // Level 67's doors 3 and 4 stay shut while the boom box that guards their way can still come back.
        const bool guarded = level->number == 67 && ((k == 3 && level->shouldCreate("boom4")) ||
                                                     (k == 4 && level->shouldCreate("boom3")));
        if (!guarded) Open(false);
    }
}

void KeyDoor::update(float) {
    if (!level || !body) return;
    if (finalOpen) {
        Player* ball = level->player;
        if (isExit && opened && ball && !ball->inView()) level->win(0);
        return;
    }
    const b2Body* ball = level->playerBody();
    if (!ball) return;
    for (b2Body* keyBody : keyBodies)
        for (b2ContactEdge* ce = keyBody->GetContactList(); ce; ce = ce->next)
            if (ce->other == ball && ce->contact->IsTouching()) {
                Open(true);
                return;
            }
}

void KeyDoor::Open(bool animate) {
    if (opened) return;
    opened = true;
    if (!animate || !sprite) {
        FinalOpenState(true);
        return;
    }
    Game::sharedGame()->playEffect("key_taken");
    float T = kLongestFlight;
    if (!keySprites.empty() && keySprites.front()) {
        const engine::Vec2 d = sprite->getPosition() - keySprites.front()->getPosition();
        T = std::min(std::hypot(d.x, d.y) / kFlightSpeed, kLongestFlight);
        if (!std::isfinite(T)) T = kLongestFlight;
    }
    for (engine::Sprite* k : keySprites) {
        if (!k) continue;
        k->runAction(engine::Spawn::create(engine::MoveTo::create(T, sprite->getPosition()),
                                           engine::RotateBy::create(T, T * kKeyTurn),
                                           engine::EaseExponentialIn::create(engine::FadeOut::create(T))));
    }
    const float lead = std::max(T - kFadeLead, 0.0f);
    sprite->runAction(
        engine::Sequence::create(engine::DelayTime::create(lead), engine::FadeOut::create(kFadeTime),
                                 engine::CallFunc::create([this] { FinalOpenStateWithSound(); })));
    if (lock)
        lock->runAction(engine::Sequence::create(engine::DelayTime::create(lead),
                                                 engine::RotateBy::create(kFadeTime, 360)));
}

void KeyDoor::FinalOpenState(bool silent) {
    if (!silent) Game::sharedGame()->playEffect("door_open");
    if (body)
        if (b2Fixture* f = body->GetFixtureList()) f->SetSensor(true);
    if (sprite) sprite->setOpacity(0);
    if (lock) lock->setOpacity(0);
    for (engine::Sprite* k : keySprites)
        if (k) k->setOpacity(0);
    opened = finalOpen = true;
}
