// Key doors: which keys and pictures each door takes by level, the shuffle of level 67's keys from the
// attempt's generator, a touched key opening its door (solid until the keys' flight and the fade end), doors
// built open by the checkpoint the attempt restarts from, and the exit door winning once the ball is gone
// from the screen.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "game/levels/level_scripts.h"
#include "game/levels/volume_5.h"
#include "game/mechanisms/key_door.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class KeyDoors : public LevelFixture {
  protected:
    Level* load(int n = 63) {
        level = Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/cave.xml", n);
        level->createBody("land1");
        return level.get();
    }
    static bool solid(const KeyDoor* d) { return d && d->body && !d->body->GetFixtureList()->IsSensor(); }
};

TEST(KeyDoorNames, EachLevelsDoorsTakeTheirOwnKeysAndPictures) {
    using Keys = std::vector<std::string>;
    const std::vector<int> shuffled = {4, 2, 3};
    const struct {
        int level, k;
        Keys keys;
        const char *door, *lock, *keyFrame;
    } cases[] = {
        {61, 0, {"key0"}, "door0", "lock0", "key0"},
        {63, 2, {"key2"}, "door2", "lock2", "key2"},
        {67, 1, {"key1"}, "door1", "lock1", "key1"},
        {67, 2, {"key4"}, "door2", "lock2", "key2"},  // entries of the shuffle, counted from door 2
        {67, 3, {"key2"}, "door2", "lock2", "key2"},
        {67, 4, {"key3"}, "door2", "lock2", "key2"},
        {68, 1, {"key1b"}, "door1Long", "lock1", "key1"},
        {68, 2, {"key2"}, "door2", "lock2", "key2"},
        {68, 3, {"key3"}, "door1", "lock1", "key1"},
        {68, 4, {"key3"}, "door1", "lock1", "key1"},
        {70, 0, {"key0"}, "door0", "lock0", "key0"},
        {70, 5, {"key0"}, "door0", "lock0", "key0"},
        {74, 1, {"key1"}, "door1Middle", "lock1", "key1"},
        {74, 22, {"key21", "key22", "key23"}, "door2", "lock2", "key2"},
        {74, 0, {"key0"}, "door0", "lock0", "key0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " door " + std::to_string(c.k));
        const KeyDoor::Names n = KeyDoor::namesFor(c.level, c.k, shuffled);
        EXPECT_EQ(n.keys, c.keys);
        EXPECT_EQ(n.door, c.door);
        EXPECT_EQ(n.lock, c.lock);
        EXPECT_EQ(n.keyFrame, c.keyFrame);
    }
    // A level 67 built without a shuffle gives each door its own key rather than reading past the list.
    EXPECT_EQ(KeyDoor::namesFor(67, 3, {}).keys, Keys{"key3"});
}

TEST(KeyDoorNames, TheShuffleComesFromTheAttemptsGeneratorAlone) {
    std::set<std::vector<int>> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 a(seed), b(seed);
        const std::vector<int> order = KeyDoor::shuffleKeys(a);
        EXPECT_EQ(order, KeyDoor::shuffleKeys(b)) << seed;  // one seed, one order
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{2, 3, 4})) << seed;
        seen.insert(order);
    }
    // Attempts differ: over forty seeds every one of the six orders turns up.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(KeyDoors, Level67ShufflesItsKeysByTheAttemptsSeed) {
    // The keys of doors 2, 3 and 4 in level 67 built with the given seed.
    auto keysWith = [&](uint32_t seed) {
        game()->levelSeed = seed;
        level = createLevelScript(67, std::string(TUMBO_FIXTURE_DIR) + "/levels/cave.xml");
        auto* cave = dynamic_cast<Level_67*>(level.get());
        std::vector<std::string> keys;
        if (!cave) return keys;
        for (int k = 2; k <= 4; ++k)
            keys.push_back(cave->doors[k] && !cave->doors[k]->keyNames.empty() ? cave->doors[k]->keyNames[0]
                                                                               : "none");
        return keys;
    };
    const std::vector<std::string> first = keysWith(7);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()),
              (std::set<std::string>{"key2", "key3", "key4"}));
    EXPECT_EQ(keysWith(7), first);  // a replayed attempt meets the same doors
    std::set<std::vector<std::string>> seen;
    for (uint32_t seed = 1; seed <= 12; ++seed)
        seen.insert(keysWith(seed));
    EXPECT_GT(seen.size(), 1u);  // other attempts may not
}

TEST_F(KeyDoors, Level67GivesItsAchievementForDoorTwoAloneOpen) {
    host.answer("NativeUtils.isSignedIn", 1);
    const struct {
        const char* name;
        std::vector<int> open;
        bool given;
    } cases[] = {
        // The session gives an achievement once: the case that gives it comes last.
        {"doors 3 and 2", {3, 2}, false},
        {"door 4", {4}, false},
        {"door 2 alone", {2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level = createLevelScript(67, std::string(TUMBO_FIXTURE_DIR) + "/levels/cave.xml");
        auto* cave = dynamic_cast<Level_67*>(level.get());
        ASSERT_NE(cave, nullptr);
        stage(cave);
        host.calls.clear();
        for (int k : c.open)
            cave->doors[k]->Open(false);
        run(2);
        EXPECT_EQ(host.count("NativeUtils.unlockAchievement tumbo_achievement_76") +
                      host.count("NativeUtils.setAchievementSteps tumbo_achievement_76"),
                  c.given ? 1 : 0);
        level.reset();
    }
}

TEST_F(KeyDoors, ATouchedKeyOpensItsDoorOnceTheKeysHaveFlownAndTheDoorHasFaded) {
    Level* l = load();
    KeyDoor* door = l->createKeyDoor(1);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->keyBodies.size(), 1u);
    ASSERT_NE(door->lock, nullptr);
    EXPECT_FALSE(door->opened);
    EXPECT_FALSE(door->isExit);
    EXPECT_EQ(l->keyDoor, l->getBodyObject(l->getBody("door0")));  // the decor's exit door
    stage(l);
    run(5);
    EXPECT_FALSE(door->opened);  // the ball is far from the key

    l->player->body->SetTransform(door->keyBodies[0]->GetPosition(), 0);
    run(2);
    EXPECT_TRUE(door->opened);
    EXPECT_EQ(audio->count("playEffect key_taken.ogg"), 1);
    // Solid while the key flies to the lock (at most 0.75 s) and the door fades (0.5 s).
    run(30);
    EXPECT_TRUE(solid(door));
    EXPECT_FALSE(door->finalOpen);
    run(50);
    EXPECT_TRUE(door->finalOpen);
    EXPECT_FALSE(solid(door));
    EXPECT_EQ(door->sprite->getOpacity(), 0);
    EXPECT_EQ(door->lock->getOpacity(), 0);
    EXPECT_EQ(door->keySprites[0]->getOpacity(), 0);
    EXPECT_EQ(audio->count("playEffect door_open.ogg"), 1);
    // Touching the key again opens nothing more.
    run(10);
    EXPECT_EQ(audio->count("playEffect key_taken.ogg"), 1);
}

TEST_F(KeyDoors, ADoorOpenedBeforeTheRestartCheckpointIsBuiltOpenAndSilent) {
    const struct {
        const char* name;
        int level, k, checkPoint;
        bool open;
    } cases[] = {
        {"restart at its checkpoint", 63, 1, 2, true},
        {"restart before it", 63, 1, 1, false},
        {"no check attribute: never built open", 63, 2, 2, false},
        // Level 67: doors 3 and 4 stay shut while the boom box guarding their way can come back.
        {"level 67, door 3, boom4 not taken", 67, 3, 1, false},
        {"level 67, door 1 is not guarded", 67, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game()->checkPoint = c.checkPoint;
        Level* l = load(c.level);
        engine::LogCapture log;
        KeyDoor* door = l->createKeyDoor(c.k);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->opened, c.open);
        EXPECT_EQ(door->finalOpen, c.open);
        EXPECT_EQ(solid(door), !c.open);
        EXPECT_EQ(audio->count("playEffect door_open.ogg"), 0);
        EXPECT_EQ(audio->count("playEffect key_taken.ogg"), 0);
        EXPECT_TRUE(log.contains("door " + std::to_string(c.k) + " "));
        level.reset();
        game()->checkPoint = 0;
    }
    // Once boom4 is taken before the checkpoint, level 67's door 3 opens with the others.
    game()->takeObj("boom4");
    game()->checkPoint = 1;
    EXPECT_TRUE(load(67)->createKeyDoor(3)->opened);
}

TEST_F(KeyDoors, TheOpenExitDoorWinsOnceTheBallIsOffTheScreen) {
    Level* l = load();
    KeyDoor* exit = l->keyDoor;
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isExit);
    stage(l);
    run(3);
    // The level is moved by hand from here on, as a camera would.
    const float ballX = l->player->sprite->getPositionX();
    l->setPositionX(500 - ballX);
    exit->update(kFrame);
    EXPECT_EQ(l->state, 0);  // still shut
    exit->Open(false);
    exit->update(kFrame);
    EXPECT_EQ(l->state, 0);  // the ball is still on screen
    l->setPositionX(-5000 - ballX);
    exit->update(kFrame);
    EXPECT_EQ(l->state, 1);
}

TEST_F(KeyDoors, ADoorTheFileLacksIsNotMadeAndAMissingKeyLeavesTheDoorShut) {
    Level* l = load(74);
    engine::LogCapture log;
    EXPECT_EQ(l->createKeyDoor(9), nullptr);
    EXPECT_TRUE(log.contains("key door 9 not created: no element \"door9\""));
    // Door 22 of level 74 wants key21..key23, none of which this file has.
    KeyDoor* door = l->createKeyDoor(2);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->keyBodies.empty());
    EXPECT_TRUE(log.contains("no key \"key21\""));
    stage(l);
    run(10);
    EXPECT_FALSE(door->opened);
}

}  // namespace
}  // namespace game_test
