// The joints of a level file go to the mechanisms that run on them: the object on body A (or B), in the
// volume it takes joints in, the joint just made or, for a blade, the one listed before it; no other object
// takes one.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/actors/game_object.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;
using HandOff = GameObject::JointHandOff;

// A mechanism that takes joints in one volume, and writes down what it was given.
class Taker : public GameObject {
  public:
    Taker(Level* level, int volume, HandOff how) : GameObject(level), volume_(volume), how_(how) {}
    HandOff jointHandOff(int volume) const override { return volume == volume_ ? how_ : HandOff::None; }
    void takeJoint(b2Joint* joint) override { taken.push_back(joint); }
    std::vector<b2Joint*> taken;

  private:
    int volume_;
    HandOff how_;
};

// plate is joint 1's body B (A is ground, which carries no object), block is joint 2's body A.
const std::string kXml = R"(<level><frame x="0" y="0" w="1000" h="360"/>
  <plate x="100" y="100" type="2" geom="2" den="1"><poly><v x="-10" y="-10"/><v x="10" y="-10"/><v x="10" y="10"/><v x="-10" y="10"/></poly></plate>
  <block x="300" y="100" type="2" geom="2" den="1"><poly><v x="-10" y="-10"/><v x="10" y="-10"/><v x="10" y="10"/><v x="-10" y="10"/></poly></block>
  <joints>
    <j type="2" bA="ground" bB="plate"><anchor x="100" y="100"/><axis x="0" y="1"/></j>
    <j type="1" bA="block" bB="plate"><anchor x="200" y="100"/></j>
  </joints></level>)";

class JointHandOffTest : public LevelFixture {
  protected:
    // Level n from the text with a taker on plate and one on block, then its joints.
    void build(int n, int volume, HandOff how) {
        const std::string path = tempDir + "/handoff.xml";
        std::ofstream(path) << kXml;
        level = Level::createFromFile(path, n);
        plate = new Taker(level.get(), volume, how);
        plate->setBody(level->createBody("plate"));
        block = new Taker(level.get(), volume, how);
        block->setBody(level->createBody("block"));
        level->createJoints();
    }
    Taker* plate = nullptr;
    Taker* block = nullptr;
};

TEST_F(JointHandOffTest, TheObjectOnTheJointsBodiesTakesItInItsVolume) {
    build(16, 2, HandOff::ThisJoint);
    // Joint 1: ground has no object, so plate (body B) takes it; joint 2: block is body A.
    ASSERT_EQ(plate->taken.size(), 1u);
    EXPECT_EQ(plate->taken[0], level->getJoint(1));
    ASSERT_EQ(block->taken.size(), 1u);
    EXPECT_EQ(block->taken[0], level->getJoint(2));
}

TEST_F(JointHandOffTest, ABladeTakesTheJointListedBeforeTheOneJustMade) {
    build(17, 2, HandOff::PreviousJoint);
    // Joint 1 has no joint before it; joint 2 on block hands block joint 1 (the slide).
    EXPECT_TRUE(plate->taken.empty());
    ASSERT_EQ(block->taken.size(), 1u);
    EXPECT_EQ(block->taken[0], level->getJoint(1));
}

TEST_F(JointHandOffTest, NoJointOutsideTheVolumeTheKindTakesJointsIn) {
    build(31, 2, HandOff::ThisJoint);  // a volume-2 kind in a volume-3 level
    EXPECT_TRUE(plate->taken.empty());
    EXPECT_TRUE(block->taken.empty());
}

}  // namespace
