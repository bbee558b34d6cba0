#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/animation.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/sprite_frame.h"
#include "engine/stage.h"
#include "game/level/frame_list.h"
#include "game/level/level.h"
#include "game_fixture.h"
#include "physics/body_record.h"

namespace {

std::string levelFixture(const std::string& name) {
    return std::string(TUMBO_FIXTURE_DIR) + "/levels/" + name;
}

// Walks the body's linked list, since b2Body offers no public count. A body without fixtures has a
// null list head and gives 0; b itself must not be null. Each edge of a chain is a fixture of its
// own here, so the result shows whether a chain was closed: 4 vertices give 4 edges closed and 3
// open.
int fixtureCount(const b2Body* b) {
    int n = 0;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        ++n;
    return n;
}

class LevelBuild : public game_test::GameFixture {
  protected:
    // The base SetUp runs first, then the design size is set. The 576 here is the H that the
    // expected y values are subtracted from, so changing it breaks the placement tests.
    void SetUp() override {
        GameFixture::SetUp();
        engine::Stage::instance().setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::FixedHeight);
    }
    // A frame of the given size in points, with no texture behind it: enough for placement and animations.
    void addFrame(const std::string& name, float w = 64, float h = 32) {
        // The name is what level code looks the picture up by, so a frame has to be added before
        // the sprite or animation using it is created.
        engine::FrameCache::instance().addSpriteFrame(
            engine::SpriteFrame::create(nullptr, engine::Rect(0, 0, w, h)), name);
    }
    // n is the level number, which decides volume and gravity independently of the file:
    // elements.xml is loaded both as level 1 and as level 46. Keep the returned Ptr for as long as
    // raw bodies and sprites taken from the level are in use.
    engine::Ptr<Level> load(const std::string& fixture, int n = 1) {
        return Level::createFromFile(levelFixture(fixture), n);
    }
};

TEST_F(LevelBuild, BuildsTheFileGenerically) {
    engine::Ptr<Level> level = load("elements.xml");
    ASSERT_TRUE(level);
    const float H = 576;
    EXPECT_EQ(level->number, 1);
    EXPECT_EQ(level->vol, 1);
    EXPECT_FALSE(level->isBoss);
    // Bounds: left 1.6 x, top H - 1.6 y, width 1.6 w - 2.
    EXPECT_FLOAT_EQ(level->bounds.minX(), -16);
    // Worked backwards through the 1.6 scale, the 32 points are y = 20 in the file, and the width
    // below is 1.6 x 1280 - 2 = 2046.
    EXPECT_FLOAT_EQ(level->bounds.maxY(), H - 32);
    EXPECT_FLOAT_EQ(level->bounds.size.width, 2046);
    EXPECT_FLOAT_EQ(level->leftLimit, -16);
    // The winning line lies 35 points beyond the right bound: the bound is at -16 + 2046 = 2030,
    // the line at 2065.
    EXPECT_FLOAT_EQ(level->winX, -16 + 2046 + 35);
    ASSERT_NE(level->frameLeft, nullptr);
    ASSERT_NE(level->frameRight, nullptr);
    EXPECT_EQ(level->getBody("frameRight"), level->frameRight);

    // The ground: static, at the origin, without fixtures, its sprite named "ground".
    ASSERT_NE(level->ground, nullptr);
    EXPECT_EQ(level->getBody("ground"), level->ground);
    // Although it has no shape, the ground still counts as a body of the world, which is why later
    // body counts start at 1.
    EXPECT_EQ(fixtureCount(level->ground), 0);
    EXPECT_EQ(Level::spriteOf(level->ground)->getUserData(), "ground");
    EXPECT_EQ(level->getBody("Player"), nullptr);  // no ball in the base level

    // Generic bodies: with a picture a sprite in the layer, without one an invisible carrier outside it.
    b2Body* ball = level->getBody("body_0");
    ASSERT_NE(ball, nullptr);
    engine::Sprite* ballSprite = level->getSprite("body_0");
    ASSERT_NE(ballSprite, nullptr);
    EXPECT_EQ(Level::spriteOf(ball), ballSprite);
    EXPECT_EQ(ballSprite->getParent(), level.get());
    b2Body* square = level->getBody("body_1");
    ASSERT_NE(square, nullptr);
    // getSprite finds nothing although the body does have a sprite, because the carrier was never
    // added to the layer. Code that needs the name of such a body has to go through spriteOf.
    EXPECT_EQ(level->getSprite("body_1"), nullptr);
    ASSERT_NE(Level::spriteOf(square), nullptr);
    EXPECT_EQ(Level::spriteOf(square)->getUserData(), "body_1");
    EXPECT_EQ(Level::spriteOf(square)->getParent(), nullptr);
    EXPECT_TRUE(physics::record(square)->oneSide);
    EXPECT_EQ(fixtureCount(square), 4);  // closed outside volume 4
    EXPECT_EQ(level->getBody("body_3"), nullptr);
    EXPECT_EQ(level->getBody("box1"), nullptr);  // named objects wait for their script
    EXPECT_EQ(level->getBodyObject(ball), nullptr);

    // Story mode: checkpoints in points, stars 1 and 2 counted (star3 is missing), view points plus one.
    ASSERT_EQ(level->checkPoints.size(), 3u);
    // 960 and 448 points are 600 and 280 file units times 1.6.
    EXPECT_EQ(level->checkPoints[1], engine::Vec2(960, H - 448));
    EXPECT_EQ(level->maxScore, 200);
    ASSERT_EQ(level->viewPoints.size(), 3u);
    EXPECT_FLOAT_EQ(level->viewPoints[1].x, 1600);
    EXPECT_FLOAT_EQ(level->viewPoints[1].f, 0.5f);
    EXPECT_FLOAT_EQ(level->viewPoints[1].y, H - 240);
    // The third view point lies 100 points to the right of the second, 1600 + 100, and shares its
    // height.
    EXPECT_FLOAT_EQ(level->viewPoints[2].x, 1700);
    EXPECT_FLOAT_EQ(level->viewPoints[2].y, level->viewPoints[1].y);
    EXPECT_FLOAT_EQ(level->gravity, 15);
    // The level stores gravity as a positive strength; the world gets it negated, since y points
    // up there.
    EXPECT_FLOAT_EQ(level->world->get().GetGravity().y, -15);
}

// Loads the same file as the test above under number 46, so the differences come from the number
// alone: volume 4, gravity 13 instead of 15, and body_1 with 3 edges where the closed chain had 4.
TEST_F(LevelBuild, VolumeFourKeepsChainsOpenAndGravityLow) {
    engine::Ptr<Level> level = load("elements.xml", 46);
    EXPECT_EQ(level->vol, 4);
    EXPECT_FLOAT_EQ(level->world->get().GetGravity().y, -13);
    EXPECT_EQ(fixtureCount(level->getBody("body_1")), 3);
}

TEST_F(LevelBuild, SpritesSitOnTheirBodies) {
    addFrame("wood1", 128, 32);
    engine::Ptr<Level> level = load("order.xml");
    b2Body* wood = level->createSpriteAndBody("wood1");
    ASSERT_NE(wood, nullptr);
    engine::Sprite* s = level->getSprite("wood1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Level::spriteOf(wood), s);
    // The file places both: the sprite in points (y from the top), the body in metres, turned the other way.
    EXPECT_FLOAT_EQ(s->getPositionX(), 480);
    // 480 and 160 points are 300 and 100 file units times 1.6; the second is measured down from
    // the top edge.
    EXPECT_FLOAT_EQ(s->getPositionY(), 576 - 160);
    EXPECT_FLOAT_EQ(s->getRotation(), 30);
    EXPECT_EQ(s->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getZOrder(), 15);
    EXPECT_NEAR(wood->GetPosition().x * PTM_RATIO, 480, 1e-3f);
    EXPECT_NEAR(wood->GetPosition().y * PTM_RATIO, 416, 1e-3f);
    // Sprites turn clockwise in degrees, bodies counterclockwise in radians. 57.29578 is 180 / pi,
    // so a sprite at 30 degrees belongs to a body angle of about -0.5236.
    EXPECT_NEAR(-wood->GetAngle() * 57.29578f, 30, 1e-4f);

    // Thirty steps of 1/30 are one simulated second, with 8 velocity and 3 position iterations per
    // step. The sprite is then synchronised by hand, and both conversions, metres to points and
    // radians to degrees, are checked again on the moved body.
    for (int i = 0; i < 30; ++i)
        level->world->step(1.0f / 30, 8, 3);
    level->synchSpriteWithBody(s, wood);
    EXPECT_NEAR(s->getPositionX(), wood->GetPosition().x * PTM_RATIO, 1e-3f);
    EXPECT_NEAR(s->getPositionY(), wood->GetPosition().y * PTM_RATIO, 1e-3f);
    EXPECT_LT(s->getPositionY(), 416);  // it fell
    EXPECT_NEAR(s->getRotation(), -wood->GetAngle() * 57.29578f, 1e-3f);

    // Beams and planks: their pictures, the beam's tag, the plank's steel flag.
    b2Body* beam = level->createBeam("wood1");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(Level::spriteOf(beam)->getTag(), 500);
    b2Body* plank = level->createPlank("wood1");
    ASSERT_NE(plank, nullptr);
    EXPECT_TRUE(physics::record(plank)->isSteelPlank);
    // The newest body of a name is the one found first.
    EXPECT_EQ(level->getBody("wood1"), plank);
}

TEST_F(LevelBuild, CreationOrderIsDrawingOrder) {
    engine::Ptr<Level> level = load("order.xml");
    std::vector<std::string> drawn;
    for (const auto& child : level->getChildren())
        drawn.push_back(child->getUserData());
    // Equal z keeps creation order (the ball comes before the generic bodies); "z" moves a sprite by 5 per
    // step; body_4 has no picture.
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"body_5", "playerBall", "body_0", "body_1", "body_3", "body_2"}));
    EXPECT_EQ(level->getSprite("body_2")->getZOrder(), 5);
    EXPECT_EQ(level->getSprite("body_5")->getZOrder(), -5);
}

TEST_F(LevelBuild, LongSpritesComeInPieces) {
    // The pieces after the first take their pictures from the base name plus a letter: "landa",
    // then "landb". The last is made narrower on purpose, so that an anchor computed from the
    // wrong piece's width would show.
    addFrame("land", 2048, 100);
    addFrame("landa", 2048, 100);
    addFrame("landb", 1000, 100);
    engine::Ptr<Level> level = load("elements.xml");
    engine::Sprite* first = level->createSpriteWithGraphics("land1", "land");
    ASSERT_NE(first, nullptr);
    // long 3000 file units = 4800 points: two extra pieces, each 2046.5 points further.
    std::vector<engine::Sprite*> pieces;
    for (const auto& c : level->getChildren())
        if (c->getUserData() == "land1") pieces.push_back(static_cast<engine::Sprite*>(c.get()));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_FLOAT_EQ(pieces[0]->getPositionX(), 0);
    // 2046.5 is 1.5 less than the width of 2048, so neighbouring pieces overlap by 1.5 points.
    EXPECT_FLOAT_EQ(pieces[1]->getPositionX(), 2046.5f);
    EXPECT_FLOAT_EQ(pieces[2]->getPositionX(), 4093.0f);
    // One anchor for the whole length: 4800 x 0.25 points from the left, in each piece's own width.
    EXPECT_FLOAT_EQ(pieces[0]->getAnchorPoint().x, 4800 * 0.25f / 2048);
    // The anchor is a fraction of the piece's own width, and 4800 x 0.25 = 1200 points give 1200 /
    // 2048 = 0.586 for the first piece but 1200 / 1000 = 1.2 here. A value above 1 is intended:
    // each left edge then lies 1200 points left of its position, which keeps the spacing even.
    EXPECT_FLOAT_EQ(pieces[2]->getAnchorPoint().x, 4800 * 0.25f / 1000);
    EXPECT_FLOAT_EQ(pieces[2]->getAnchorPoint().y, 1);
    // All three pieces carry the same name and the lookup gives the first, so the others are
    // reached by walking the children.
    EXPECT_EQ(level->getSprite("land1"), pieces[0]);
}

TEST_F(LevelBuild, JointsAreNumberedAndForgottenWithTheirBodies) {
    engine::Ptr<Level> level = load("joints.xml");
    // These bodies must exist before createJoints runs, because a joint whose body is missing is
    // skipped and leaves its number empty.
    for (const char* name : {"wheel", "slider", "boxA", "boxB", "boxC"})
        ASSERT_NE(level->createBody(name), nullptr);
    engine::LogCapture log;
    level->createJoints();
    for (int n : {1, 2, 3, 4, 6, 7, 8})
        EXPECT_NE(level->getJoint(n), nullptr) << n;
    // Numbers start at 1, so 0 is empty. A joint that could not be made keeps its place as a gap:
    // 5 is null while 6 to 8 exist. Closing up the gaps would make every later number point to
    // another joint.
    for (int n : {0, 5, 9, 10, 11, 12})
        EXPECT_EQ(level->getJoint(n), nullptr) << n;
    EXPECT_EQ(level->getJoint(1)->GetBodyA(), level->ground);
    EXPECT_EQ(level->getJoint(6)->GetType(), e_gearJoint);
    EXPECT_TRUE(log.contains("joint 11: no body \"Player\""));

    // The slider drives the gear: both go, the gear first, and the level's numbers follow.
    level->world->destroyBody(level->getBody("slider"));
    // Box2D destroys a body's joints along with it, and a gear keeps pointers to the two joints it
    // couples, so it has to go before either of them. The level must answer null here rather than
    // hand out a freed joint.
    EXPECT_EQ(level->getJoint(2), nullptr);
    EXPECT_EQ(level->getJoint(6), nullptr);
    EXPECT_NE(level->getJoint(1), nullptr);
    // Stepping on after the removal exercises the solver, which would run into a gear left behind
    // with a destroyed joint.
    for (int i = 0; i < 30; ++i)
        level->world->step(1.0f / 30, 8, 3);
}

TEST_F(LevelBuild, FactoriesOfElementsTheFileLacksAnswerNothing) {
    engine::Ptr<Level> level = load("elements.xml");
    engine::LogCapture log;
    EXPECT_EQ(level->createBoomBox("boom9"), nullptr);
    EXPECT_EQ(level->createAlienBox("alien9"), nullptr);
    EXPECT_EQ(level->createHammer("hammer1", nullptr), nullptr);
    EXPECT_EQ(level->createLaserLine("ray1", nullptr), nullptr);
    EXPECT_EQ(level->createKeyDoor(0), nullptr);
    EXPECT_EQ(level->keyDoor, nullptr);
    EXPECT_EQ(level->createStairs("stairs_0"), nullptr);
    EXPECT_EQ(level->createEmitter("emitter_0"), nullptr);
    EXPECT_TRUE(level->stairs.empty());
    EXPECT_TRUE(level->emitters.empty());
    EXPECT_EQ(level->createWater("water1", 1), nullptr);  // built, but the file has no such element
    EXPECT_TRUE(log.contains("water \"water1\" has no body"));
    EXPECT_TRUE(log.contains("BoomBox \"boom9\" not created: the level file has no such element"));
    EXPECT_TRUE(log.contains("AlienBox \"alien9\" not created: the level file has no such element"));
    EXPECT_TRUE(log.contains("key door 0 not created"));
    EXPECT_TRUE(log.contains("stairs \"stairs_0\" not created"));
    EXPECT_TRUE(log.contains("emitter \"emitter_0\" not created"));
    EXPECT_EQ(log.count("not part of this build"), 0);
    EXPECT_EQ(level->maxScore, 200);  // enemies not created do not count
}

TEST_F(LevelBuild, Animations) {
    for (int k = 1; k <= 4; ++k)
        addFrame(frameName("flag", k));
    engine::Ptr<Level> level = load("elements.xml");
    // The list gives six frames: four from "1-4" and two from "2=1". The animation goes into the
    // shared AnimationCache under its name, not into the level.
    level->createAnimation("wave", "flag", "1-4, 2=1", false, true);
    engine::Animation* wave = engine::AnimationCache::instance().getAnimation("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getFrames().size(), 6u);
    EXPECT_FLOAT_EQ(wave->getDelayPerUnit(), kFrameDelay);
    EXPECT_EQ(wave->getLoops(), kAnimationForever);
    // A second list under the same name changes nothing.
    level->createAnimation("wave", "flag", "1", true, false);
    // Had the second call replaced the first, there would be 1 frame instead of 6.
    EXPECT_EQ(engine::AnimationCache::instance().getAnimation("wave")->getFrames().size(), 6u);
    // Frames that are not loaded are left out with one line.
    {
        engine::LogCapture log;
        // Frames 3 and 4 were added above, 5 and 6 were not, so two remain and both gaps share a
        // single log line.
        level->createAnimation("half", "flag", "3-6", true, false);
        EXPECT_EQ(engine::AnimationCache::instance().getAnimation("half")->getFrames().size(), 2u);
        EXPECT_EQ(log.count("frames missing"), 1);
    }

    engine::Sprite* s = level->getSprite("body_0");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(level->isAnimated(s));
    // The return value tells whether an animation was started by this call. It is false both for
    // one that is already running and for a name that is not in the cache.
    EXPECT_TRUE(level->runAnimation(s, "wave"));
    EXPECT_TRUE(level->isAnimation(s, "wave"));
    EXPECT_FALSE(level->runAnimation(s, "wave"));  // already running: not restarted
    // Repeated calls must not stack actions on the sprite, or several animations would change its
    // frame at once.
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(level->runAnimation(s, "half"));  // another one replaces it
    EXPECT_FALSE(level->isAnimation(s, "wave"));
    EXPECT_TRUE(level->isAnimation(s, "half"));
    level->stopAnimation(s, "half");
    EXPECT_FALSE(level->isAnimated(s));
    EXPECT_FALSE(level->runAnimation(s, "never made"));
    // 195 is 97 + 98, the character codes of "a" and "b".
    EXPECT_EQ(Level::hash("ab"), 195);
}

// Broken files through the whole level: built as far as they go, with log lines, and the world still steps.
struct BrokenLevel {
    // Label printed with a failed check, to tell the rows apart.
    const char* what;
    std::string xml;
    // A part of the expected log text; the match is by substring, so the wording around it may
    // vary.
    const char* logged;
    int bodies;  // in the world after building, the ground included
};

// LevelBuild already derives from the gtest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class BrokenLevels : public LevelBuild, public ::testing::WithParamInterface<BrokenLevel> {};

TEST_P(BrokenLevels, BuildAsFarAsTheyGo) {
    const BrokenLevel& c = GetParam();
    const std::string path = tempDir + "/broken.xml";
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before the level reads it. Binary mode keeps the bytes as the table has them.
    std::ofstream(path, std::ios::binary) << c.xml;
    engine::LogCapture log;
    engine::Ptr<Level> level = Level::createFromFile(path, 1);
    ASSERT_TRUE(level);
    // Some rows fail while loading and others only at this step, so the joints are created for
    // each row before the log is checked.
    level->createJoints();
    EXPECT_TRUE(log.contains(c.logged)) << c.what;
    EXPECT_EQ(level->world->bodyCount(), c.bodies) << c.what;
    EXPECT_TRUE(std::isfinite(level->bounds.size.width)) << c.what;
    // A NaN or degenerate shape that slipped through would show up in the solver, so a few steps
    // have to run without trouble.
    for (int i = 0; i < 10; ++i)
        level->world->step(1.0f / 30, 8, 3);
}

// The body count shows how much was given up. With a huge position or an unknown type the body
// itself is refused, leaving 1, the ground. With a bad polygon or chain the shape is dropped but
// the body stays, giving 2. A refused joint costs no body: the gear and pulley rows still have 3.
// In the gear row, j1 and j2 are joint numbers within the same file, and number 1 is the weld.
INSTANTIATE_TEST_SUITE_P(
    Level, BrokenLevels,
    ::testing::Values(
        BrokenLevel{"empty file", "", "empty file", 1},
        BrokenLevel{"not XML", "this is not a level", "no root element", 1},
        // What parsed is kept: body_1 is there, without its attributes.
        BrokenLevel{
            "cut short",
            "<l><body_0 x=\"10\" y=\"10\" geom=\"0\"><radius>5</radius></body_0><body_1 x=", "XML error", 3},
        BrokenLevel{"NaN frame", "<l><frame x=\"nan\" w=\"100\" h=\"100\"/></l>", "\"frame\" is not finite",
                    1},
        BrokenLevel{"infinite position", "<l><body_0 x=\"1e999\" geom=\"0\"/><body_1 geom=\"0\"/></l>",
                    "element \"body_0\": position or rotation not finite", 2},
        BrokenLevel{"huge position", "<l><body_0 x=\"1e30\" geom=\"0\"/></l>", "out of range", 1},
        BrokenLevel{"unknown body type", "<l><body_0 type=\"7\"/></l>", "body type 7 unknown", 1},
        BrokenLevel{"negative density", "<l><body_0 type=\"2\" den=\"-3\"><radius>10</radius></body_0></l>",
                    "den -3 is not usable", 2},
        BrokenLevel{
            "nine-vertex polygon",
            "<l><body_0 geom=\"2\"><p><v x=\"10\"/><v x=\"7\" y=\"7\"/><v y=\"10\"/><v x=\"-7\" y=\"7\"/>"
            "<v x=\"-10\"/><v x=\"-7\" y=\"-7\"/><v y=\"-10\"/><v x=\"7\" y=\"-7\"/><v x=\"9\" y=\"-3\"/>"
            "</p></body_0></l>",
            "1 of 1 shapes skipped (more than 8 vertices)", 2},
        BrokenLevel{
            "collinear polygon",
            "<l><body_0 geom=\"2\"><p><v/><v x=\"10\" y=\"10\"/><v x=\"20\" y=\"20\"/></p></body_0></l>",
            "collinear", 2},
        BrokenLevel{"repeated chain vertices",
                    "<l><body_0 geom=\"1\"><v x=\"5\"/><v x=\"5\"/><v x=\"5\"/><v x=\"50\"/></body_0></l>",
                    "shapes skipped (edge too short)", 2},
        BrokenLevel{"joint to a missing body",
                    "<l><body_0 geom=\"0\"><radius>5</radius></body_0><joints><j type=\"1\" bA=\"body_0\" "
                    "bB=\"ghost\"/></joints></l>",
                    "no body \"ghost\"", 2},
        BrokenLevel{
            "gear of a weld",
            "<l><body_0 type=\"2\" geom=\"0\"><radius>5</radius></body_0><body_1 type=\"2\" x=\"20\" "
            "geom=\"0\"><radius>5</radius></body_1><joints><j type=\"8\" bA=\"ground\" bB=\"body_0\"/>"
            "<j type=\"1\" bA=\"ground\" bB=\"body_1\"/><j type=\"6\" bA=\"body_0\" bB=\"body_1\"><j1>1</j1>"
            "<j2>2</j2></j></joints></l>",
            "gear joint needs two revolute or prismatic joints", 3},
        BrokenLevel{"pulley ratio 0",
                    "<l><body_0 type=\"2\" geom=\"0\"><radius>5</radius></body_0><body_1 type=\"2\" x=\"20\" "
                    "geom=\"0\"><radius>5</radius></body_1><joints><j type=\"4\" bA=\"body_0\" bB=\"body_1\">"
                    "<ratio>0</ratio></j></joints></l>",
                    "pulley ratio 0 not above 0", 3},
        BrokenLevel{"joint to itself",
                    "<l><body_0 type=\"2\" geom=\"0\"><radius>5</radius></body_0><joints><j type=\"8\" "
                    "bA=\"body_0\" bB=\"body_0\"/></joints></l>",
                    "both ends on \"body_0\"", 2},
        BrokenLevel{"long of NaN", "<l><body_0 image=\"x\" long=\"nan\" geom=\"0\"/></l>",
                    "\"long\" is not a usable length", 2}));

TEST_F(LevelBuild, CapsKeepHugeFilesBounded) {
    // 5000 joints, a 10000-vertex chain and a 100000-frame list: cut at their caps, with log lines.
    std::string xml = "<l><body_0 geom=\"1\">";
    // The vertices are 2 units apart, so none is dropped as a repeat and the cap alone decides how
    // many remain.
    for (int i = 0; i < 10000; ++i)
        xml += "<v x=\"" + std::to_string(i * 2) + "\" y=\"0\"/>";
    xml += "</body_0><joints>";
    // These joints name no bodies and could not be built anyway; their number is what matters.
    for (int i = 0; i < 5000; ++i)
        xml += "<j type=\"5\"/>";
    xml += "</joints></l>";
    const std::string path = tempDir + "/huge.xml";
    std::ofstream(path, std::ios::binary) << xml;
    engine::LogCapture log;
    engine::Ptr<Level> level = Level::createFromFile(path, 1);
    // A closed loop has as many edges as vertices, so the fixture count equals the vertex cap.
    EXPECT_EQ(fixtureCount(level->getBody("body_0")),
              int(kMaxChainVertices));  // closed loop of the first 4096
    EXPECT_TRUE(log.contains("geometry over the read limits was cut"));
    level->createJoints();
    EXPECT_TRUE(log.contains("more than 4096 joints"));
    // No frame called "nothing" was added, so the list has to be cut by its length, whatever
    // pictures are loaded.
    level->createAnimation("long", "nothing", "1-100000", false, false);
    EXPECT_TRUE(log.contains("cut there"));
}

// A level whose file cannot be found is still a valid object, not null: it has a world with the
// ground body, but no frame bodies. Code using frameLeft must allow for null.
TEST_F(LevelBuild, MissingFileGivesAnEmptyLevel) {
    engine::LogCapture log;
    engine::Ptr<Level> level = Level::create(7);  // no level_07.xml anywhere
    ASSERT_TRUE(level);
    EXPECT_TRUE(log.contains("level_07.xml"));
    EXPECT_EQ(level->world->bodyCount(), 1);
    EXPECT_EQ(level->frameLeft, nullptr);
    // The extra view point is not added when the file gives none, so the list can be empty and
    // must be checked before its first entry is read.
    EXPECT_TRUE(level->viewPoints.empty());
    EXPECT_EQ(level->maxScore, 0);
}

}  // namespace
