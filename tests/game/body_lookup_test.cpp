// Bodies by name: the answer for a name is the first body so named in the world's body list (the newest,
// as Box2D puts new bodies first), whatever was made, destroyed or renamed since the last look-up.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "physics/body_record.h"
#include "physics/world.h"

using namespace game_test;

namespace {

class BodyLookup : public LevelFixture {
  protected:
    Level* l = nullptr;
    void SetUp() override {
        LevelFixture::SetUp();
        l = levelFromXml(levelXml(floorXml("land1", 0, 1000) + boxXml("crate", 300, 200, 20, 20) +
                                  boxXml("plank", 500, 200, 40, 10) + ballXml(100, 250)));
        ASSERT_TRUE(l);
    }
    // What the rule says, walked out by hand.
    b2Body* firstNamed(const std::string& name) const {
        for (b2Body* b = l->world->get().GetBodyList(); b; b = b->GetNext()) {
            const engine::Node* s = physics::spriteOf(b);
            if (b != l->ground && s && s->getUserData() == name) return b;
        }
        return nullptr;
    }
    static void rename(b2Body* b, const std::string& name) { physics::spriteOf(b)->setUserData(name); }
};

TEST_F(BodyLookup, NamesGiveTheFirstBodyInTheWorldsListThroughEveryChange) {
    b2Body* crate = l->getBody("crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(l->getBody("plank"), firstNamed("plank"));
    EXPECT_EQ(l->getBody("nothing"), nullptr);
    EXPECT_EQ(l->getBody("Player"), l->player->body);
    EXPECT_EQ(l->getBody("ground"), l->ground);

    struct Step {
        const char* what;
        std::function<void()> change;
        const char* name;
    };
    b2Body* second = nullptr;
    b2Body* third = nullptr;
    const std::vector<Step> steps = {
        // A second crate is made: the newest comes first in the list and answers.
        {"made again", [&] { second = l->createBody("crate"); }, "crate"},
        {"made a third time", [&] { third = l->createBody("crate"); }, "crate"},
        // The newest goes: the one made before it answers again.
        {"newest destroyed", [&] { l->world->destroyBody(third); }, "crate"},
        // A body takes a name that was not there, and gives up its own.
        {"renamed", [&] { rename(l->getBody("plank"), "lever"); }, "lever"},
        {"old name gone", [] {}, "plank"},
        // A renamed body becomes the first of a name others already carry.
        {"renamed onto a duplicate", [&] { rename(l->getBody("lever"), "crate"); }, "crate"},
        {"first duplicate renamed away", [&] { rename(firstNamed("crate"), "spare"); }, "crate"},
        {"every crate destroyed",
         [&] {
             while (b2Body* b = firstNamed("crate"))
                 l->world->destroyBody(b);
         },
         "crate"},
        {"made from nothing", [&] { l->createBody("crate"); }, "crate"},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(l->getBody(s.name), firstNamed(s.name)) << s.what;
        // Asked twice in a row, the answer holds.
        EXPECT_EQ(l->getBody(s.name), firstNamed(s.name)) << s.what << ", asked again";
    }
    EXPECT_TRUE(second);
    EXPECT_EQ(l->getBody("spare"), firstNamed("spare"));
    EXPECT_EQ(l->getBody("lever"), nullptr);
    EXPECT_EQ(l->getBody("crate"), firstNamed("crate"));
    EXPECT_TRUE(l->getBody("crate"));
}

TEST_F(BodyLookup, TheNewestOfTwoMadeWithOneNameAnswersAndTheGroundNeverDoes) {
    b2Body* older = l->getBody("plank");
    b2Body* newer = l->createBody("plank");
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(l->getBody("plank"), newer);
    EXPECT_EQ(l->world->get().GetBodyList(), newer);  // the list's head is the newest body
    // The ground is named "ground" and no other name finds it, even one its sprite is given.
    rename(l->ground, "plank");
    EXPECT_EQ(l->getBody("plank"), newer);
    l->world->destroyBody(newer);
    EXPECT_EQ(l->getBody("plank"), older);
}

}  // namespace
