#include "game/level/level_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "physics/world.h"

namespace {

// A file that cannot be opened gives an empty string, so a wrong name shows up only in the
// caller's later checks. Binary mode hands the bytes to the parser unchanged.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TUMBO_FIXTURE_DIR) + "/levels/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Box2D keeps a body's fixtures as a linked list without a count, so they are walked. The body
// must not be null; callers assert that first where it is in doubt.
int fixtureCount(const b2Body* b) {
    int n = 0;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        ++n;
    return n;
}

// Fixtures in creation order (Box2D lists them newest first).
std::vector<const b2Fixture*> fixturesInOrder(const b2Body* b) {
    std::vector<const b2Fixture*> v;
    // Inserting at the front turns the newest-first list round, so index 0 is the first fixture
    // created.
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        v.insert(v.begin(), f);
    return v;
}

// Keeps the world together with the pointers into it: the bodies and joints in physics belong to
// the world and are valid only while this object lives. physics is declared after world, so it is
// destroyed first.
struct Built {
    LevelFile file;
    std::unique_ptr<physics::World> world = std::make_unique<physics::World>(b2Vec2(0, -15));
    LevelPhysics physics;
    // Gives null for a name that made no body, which lets tests check that an element was skipped.
    b2Body* body(const std::string& name) const {
        auto it = physics.bodies.find(name);
        return it == physics.bodies.end() ? nullptr : it->second;
    }
};

// H is the screen height in points, from which y is measured downwards. closeChains decides
// whether a chain gets an extra edge from its last vertex back to its first. The load result is
// not checked here, so a text that fails to parse shows up as absent bodies.
std::unique_ptr<Built> build(const std::string& xml, float H = 576, bool closeChains = true) {
    auto b = std::make_unique<Built>();
    b->file.loadFromMemory(xml, "test.xml");
    b->physics = buildLevelPhysics(*b->world, b->file, LevelUnits{H}, closeChains);
    return b;
}

TEST(LevelFile, UnitsPutTheFileAxisUpsideDown) {
    // x = 30, y = 100: (1.0, (H - 160) / 48) metres on 16:9 and 4:3 screens.
    const std::string xml = fixture("elements.xml");
    // 100 file units are 160 points, so the ball lies at (576 - 160) / 48 = 8.667 m on the lower
    // screen and (768 - 160) / 48 = 12.667 m on the higher one. x does not depend on H.
    for (auto [H, y] : {std::pair{576.0f, 8.666667f}, std::pair{768.0f, 12.666667f}}) {
        auto b = build(xml, H);
        b2Body* ball = b->body("body_0");
        ASSERT_NE(ball, nullptr);
        EXPECT_NEAR(ball->GetPosition().x, 1.0f, 1e-5f);
        EXPECT_NEAR(ball->GetPosition().y, y, 1e-5f);
        // rot is clockwise degrees on screen; the body angle counter-clockwise radians.
        EXPECT_NEAR(ball->GetAngle(), -1.5707963f, 1e-5f);
    }
    // The same position in points, before the division by 48: 30 * 1.6 = 48 and 576 - 100 * 1.6 =
    // 416.
    LevelUnits u{576};
    EXPECT_EQ(u.toPoints({30, 100}), engine::Vec2(48, 416));
    // Vertex offsets flip only y, and do not depend on H.
    EXPECT_NEAR(u.offsetToMetres({60, 30}).x, 2.0f, 1e-6f);
    // 30 file units down are one metre down, hence -1. An offset is relative to its body, so
    // subtracting it from H would be wrong.
    EXPECT_NEAR(u.offsetToMetres({60, 30}).y, -1.0f, 1e-6f);

    LevelFile f;
    f.loadFromMemory(xml, "elements.xml");
    const engine::Rect r = f.readFrame().toPoints(LevelUnits{768});
    // Left 1.6 x, top H - 1.6 y, height 1.6 h, width 1.6 w - 2.
    EXPECT_FLOAT_EQ(r.origin.x, -16);
    // The rect's origin is its lower edge, so the top is origin plus height. The 32 points below
    // the screen top come from a y of 20 file units.
    EXPECT_FLOAT_EQ(r.origin.y + r.size.height, 768 - 32);
    EXPECT_FLOAT_EQ(r.size.height, 768);
    // With w = 1280 this is 1.6 * 1280 - 2 = 2046.
    EXPECT_FLOAT_EQ(r.size.width, 2046);
}

TEST(LevelFile, BodiesGetTheirShapesAndMaterials) {
    auto b = build(fixture("elements.xml"));
    b2Body* ball = b->body("body_0");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetType(), b2_dynamicBody);
    ASSERT_EQ(fixtureCount(ball), 1);
    const b2Fixture* f = ball->GetFixtureList();
    ASSERT_EQ(f->GetType(), b2Shape::e_circle);
    EXPECT_NEAR(f->GetShape()->m_radius, 0.5f, 1e-6f);  // the element holds the diameter
    EXPECT_FLOAT_EQ(f->GetDensity(), 2);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.25f);
    EXPECT_FLOAT_EQ(ball->GetLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(ball->GetAngularDamping(), 0.2f);
    EXPECT_EQ(f->GetFilterData().categoryBits, 1);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    EXPECT_FALSE(physics::record(ball)->oneSide);
    EXPECT_TRUE(ball->IsAwake());
    EXPECT_TRUE(ball->IsSleepingAllowed());

    b2Body* square = b->body("body_1");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetType(), b2_staticBody);
    EXPECT_TRUE(physics::record(square)->oneSide);
    // Put in creation order because the closing edge is picked out by index below.
    const auto edges = fixturesInOrder(square);
    ASSERT_EQ(edges.size(), 4u);  // closed loop
    // Box2D filters collisions per fixture, so the category and mask must be on every edge of the
    // chain, not just on the first.
    for (const b2Fixture* e : edges) {
        EXPECT_EQ(e->GetType(), b2Shape::e_edge);
        EXPECT_EQ(e->GetFilterData().categoryBits, 4);
        EXPECT_EQ(e->GetFilterData().maskBits, 3);
        EXPECT_FALSE(e->IsSensor());
    }
    // The closing edge starts at the last vertex, one metre below the body, and ends at the first,
    // which is the body's origin.
    auto* closing = static_cast<const b2EdgeShape*>(edges[3]->GetShape());
    EXPECT_NEAR(closing->m_vertex1.y, -1.0f, 1e-6f);
    EXPECT_EQ(closing->m_vertex2, b2Vec2(0, 0));

    b2Body* polys = b->body("body_2");
    ASSERT_NE(polys, nullptr);
    EXPECT_EQ(polys->GetType(), b2_kinematicBody);
    // One body can carry several polygons; here a four-sided and a three-sided one become separate
    // fixtures.
    const auto parts = fixturesInOrder(polys);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0]->IsSensor());
    auto* sq = static_cast<const b2PolygonShape*>(parts[0]->GetShape());
    // Asserted because the loop below reads exactly four vertices.
    ASSERT_EQ(sq->m_count, 4);
    for (int i = 0; i < 4; ++i) {  // below the origin: y down in the file is negative here
        EXPECT_GE(sq->m_vertices[i].x, -1e-6f);
        EXPECT_LE(sq->m_vertices[i].y, 1e-6f);
    }
    // Box2D works out the centroid from the vertices. Half a metre below the origin shows that the
    // shape hangs down; without the y flip it would be at +0.5.
    EXPECT_NEAR(sq->m_centroid.y, -0.5f, 1e-5f);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(parts[1]->GetShape())->m_count, 3);

    EXPECT_EQ(b->body("body_3"), nullptr);  // missing numbers are skipped
    // Unlike an element with missing numbers, one with unknown geometry still makes a body that
    // can be found by name.
    ASSERT_NE(b->body("body_4"), nullptr);
    EXPECT_EQ(fixtureCount(b->body("body_4")), 0);  // unknown geometry: no fixture
    ASSERT_NE(b->body("body_5"), nullptr);
    EXPECT_EQ(fixtureCount(b->body("body_5")), 1);  // two vertices: one edge
    EXPECT_NE(b->body("frameLeft"), nullptr);
    EXPECT_NE(b->body("frameRight"), nullptr);
    // Every body: the six above, both walls, the ground.
    EXPECT_EQ(b->world->bodyCount(), 8);
}

// Only 0, 1 and 2 name a body type; anything else is refused by the reader itself, with its own line.
TEST(LevelFile, BodyTypesOutsideTheThreeAreRefused) {
    struct Case {
        const char* type;
        bool built;
        b2BodyType as;
    };
    for (const Case& c : {Case{"0", true, b2_staticBody}, Case{"1", true, b2_kinematicBody},
                          Case{"2", true, b2_dynamicBody}, Case{"3", false, b2_staticBody},
                          Case{"4", false, b2_staticBody}, Case{"-1", false, b2_staticBody}}) {
        SCOPED_TRACE(c.type);
        engine::LogCapture log;
        auto b = build(std::string("<level><body_0 x=\"10\" y=\"10\" type=\"") + c.type +
                       "\" geom=\"0\" den=\"1\"><radius>10</radius></body_0></level>");
        b2Body* body = b->body("body_0");
        EXPECT_EQ(body != nullptr, c.built);
        if (body) EXPECT_EQ(body->GetType(), c.as);
        EXPECT_EQ(log.contains(std::string("body type ") + c.type + " unknown; no body"), !c.built);
    }
}

// A small hostile file (a few bodies with hundreds of overlapping shapes) gets only so many shapes per moving
// body and per level, each cut said once.
TEST(LevelFile, ShapesAreCappedPerBodyAndPerLevel) {
    auto squares = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s +=
                "<p><v x=\"-5\" y=\"-5\"/><v x=\"5\" y=\"-5\"/><v x=\"5\" y=\"5\"/><v x=\"-5\" y=\"5\"/></p>";
        return s;
    };
    auto body = [&](int i, int type, int shapes) {
        const std::string name = "body_" + std::to_string(i);
        return "<" + name + " x=\"100\" y=\"100\" type=\"" + std::to_string(type) +
               "\" geom=\"2\" den=\"1\">" + squares(shapes) + "</" + name + ">";
    };
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::pair<std::string, int>> shapes;  // what bodies get
        std::vector<std::string> said;
    };
    std::string many = "<level>";
    for (int i = 0; i < 10; ++i)  // 10 moving bodies of 64 all in one place: past the level's moving cap
        many += body(i, 2, 64);
    many += "</level>";
    std::string huge = "<level>";
    for (int i = 0; i < 20; ++i)  // 20 static bodies of 1000: past the level's cap
        huge += body(i, 0, 1000);
    huge += "</level>";
    const Case cases[] = {
        {"moving bodies of hundreds",
         "<level>" + body(0, 2, 300) + body(1, 1, 300) + body(2, 0, 300) + "</level>",
         {{"body_0", 64}, {"body_1", 64}, {"body_2", 300}},
         {"\"body_0\": 236 shapes left out, over the 64 a moving body may have",
          "\"body_1\": 236 shapes left out, over the 64 a moving body may have"}},
        {"many moving bodies",
         many,
         {{"body_7", 64}, {"body_8", 0}, {"body_9", 0}},
         {"\"body_8\": 64 shapes left out, the level is at its 512 shapes on moving bodies"}},
        {"huge static ground",
         huge,
         {{"body_15", 1000}, {"body_16", 384}, {"body_17", 0}},
         {"\"body_16\": 616 shapes left out, the level is at its 16384 shapes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        auto b = build(c.xml);
        for (const auto& [name, n] : c.shapes)
            EXPECT_EQ(fixtureCount(b->body(name)), n) << name;
        for (const std::string& line : c.said)
            EXPECT_EQ(log.count(line), 1) << line;
        b->world->step(1.0f / 30, 8, 3);
    }
}

// What the reader leaves out or reads differently is said, once each.
TEST(LevelFile, WhatIsLeftOutOrChangedIsSaidOnce) {
    engine::LogCapture log;
    auto b = build(
        "<level><frame x=\"100\" y=\"50\" w=\"-80\" h=\"-40\"/>"
        "<body_0 x=\"10\" y=\"10\" type=\"0\" geom=\"1\"><v x=\"0\" y=\"0\"/></body_0>"
        "<body_1 x=\"10\" y=\"10\" type=\"0\" geom=\"1\"></body_1>"
        "<body_100 x=\"10\" y=\"10\" type=\"2\" geom=\"0\" den=\"1\"><radius>10</radius></body_100>"
        "<body_101 x=\"10\" y=\"10\" type=\"2\" geom=\"0\" den=\"1\"><radius>10</radius></body_101>"
        "<body_250/></level>");
    EXPECT_EQ(fixtureCount(b->body("body_0")), 0);
    EXPECT_EQ(log.count("element \"body_0\": a chain of 1 vertex makes no edge; no shape"), 1);
    EXPECT_EQ(log.count("element \"body_1\": a chain of 0 vertexes makes no edge; no shape"), 1);
    EXPECT_NE(b->body("body_100"), nullptr);
    EXPECT_EQ(b->body("body_101"), nullptr);
    EXPECT_EQ(log.count("\"body_101\" is past body_100, the last numbered body built; not built"), 1);
    EXPECT_EQ(log.count("\"body_250\" is past body_100"), 1);
    EXPECT_FALSE(log.contains("\"body_100\" is past"));

    const FileRect r = b->file.readFrame();
    EXPECT_FLOAT_EQ(r.x, 20);
    EXPECT_FLOAT_EQ(r.y, 10);
    EXPECT_FLOAT_EQ(r.w, 80);
    EXPECT_FLOAT_EQ(r.h, 40);
    EXPECT_EQ(log.count("\"frame\" has a negative size; read as x 20 y 10 w 80 h 40"), 1);
    EXPECT_TRUE(b->file.readCheckPoints().empty());
    EXPECT_EQ(log.count("no checkpoints; a lost attempt starts the level again"), 1);
}

// Without closing, the four vertices of body_1 give three edges instead of four. The two-vertex
// chain has one edge either way, since closing it would only repeat the same segment.
TEST(LevelFile, ChainsAreOpenWhenAsked) {
    auto b = build(fixture("elements.xml"), 576, /*closeChains=*/false);
    EXPECT_EQ(fixtureCount(b->body("body_1")), 3);
    EXPECT_EQ(fixtureCount(b->body("body_5")), 1);
}

TEST(LevelFile, ListsStarsPlacementsAndPoints) {
    LevelFile f;
    ASSERT_TRUE(f.loadFromMemory(fixture("elements.xml"), "elements.xml"));
    // star3 is missing: reading stops there, star4 is never seen.
    EXPECT_EQ(f.starNames(), (std::vector<std::string>{"star1", "star2"}));
    EXPECT_EQ(f.precipiceNames(), std::vector<std::string>{"precipice1"});

    const SpritePlacement land = f.readPlacement("land1");
    ASSERT_TRUE(land.found);
    EXPECT_FLOAT_EQ(land.pos.y, 480);
    EXPECT_FLOAT_EQ(land.dx, 0.25f);
    EXPECT_FLOAT_EQ(land.dy, 1);
    EXPECT_FLOAT_EQ(land.rot, 5);
    EXPECT_EQ(land.z, -1);
    // The has flags tell an attribute that is present from one left at its default, which the
    // value alone cannot show.
    EXPECT_TRUE(land.hasSx && land.hasSy && land.hasLong);
    EXPECT_FLOAT_EQ(land.sx, 1.5f);
    EXPECT_FLOAT_EQ(land.longLength, 3000);
    // An unknown name is reported through found, not as an error.
    const SpritePlacement none = f.readPlacement("nothing");
    EXPECT_FALSE(none.found);
    EXPECT_FALSE(f.readPlacement("body_1").hasLong);

    const auto cps = f.readCheckPoints();
    // The size is asserted before indexing, so a short list fails here instead of reading past its
    // end.
    ASSERT_EQ(cps.size(), 3u);
    EXPECT_FLOAT_EQ(cps[1].x, 600);
    const auto vps = f.readViewPoints();
    ASSERT_EQ(vps.size(), 2u);
    EXPECT_FLOAT_EQ(vps[1].f, 0.5f);
    EXPECT_FLOAT_EQ(vps[1].h, 150);

    EXPECT_EQ(f.readBody("body_0").image, "ball_small");
    EXPECT_FALSE(f.readBody("body_1").hasImage);
    EXPECT_FLOAT_EQ(f.number("box1", "x"), 300);
    // box1 has no x1, so the fallback passed as the last argument comes back.
    EXPECT_FLOAT_EQ(f.number("box1", "x1", -1), -1);
}

TEST(LevelFile, ValueForms) {
    struct Case {
        const char* value;
        bool asBool;
        float asNumber;
    };
    // A bool goes by the first character: 1, t, T, y or Y mean true. So "12.5px" is true because
    // of its 1, while " -3e1" is false because it starts with a space. A number is read as far as
    // it goes: "12.5px" gives 12.5, " -3e1" gives -30 and "yes" gives 0.
    for (const Case& c :
         {Case{"1", true, 1}, Case{"yes", true, 0}, Case{"Yes", true, 0}, Case{"true", true, 0},
          Case{"T", true, 0}, Case{"0", false, 0}, Case{"false", false, 0}, Case{"no", false, 0},
          Case{"", false, 0}, Case{"12.5px", true, 12.5f}, Case{" -3e1", false, -30}}) {
        LevelFile f;
        f.loadFromMemory(std::string("<l><e a=\"") + c.value + "\"/></l>", "v.xml");
        const pugi::xml_attribute a = f.element("e").attribute("a");
        EXPECT_EQ(LevelFile::readBool(a), c.asBool) << '"' << c.value << '"';
        EXPECT_FLOAT_EQ(LevelFile::readNumber(a), c.asNumber) << '"' << c.value << '"';
    }
    LevelFile f;
    f.loadFromMemory("<l><e category=\"70000\" mask=\"-1\" type=\"99999999999\" z=\"3.9\"/></l>", "v.xml");
    const pugi::xml_node e = f.element("e");
    // Values too large for 16 bits wrap: 70000 - 65536 = 4464, and -1 becomes 65535, all bits set.
    // The fallbacks 1 and 0 differ from these results, so a fallback cannot pass for a parsed
    // value.
    EXPECT_EQ(LevelFile::readU16(e.attribute("category"), 1), uint16_t(70000));
    EXPECT_EQ(LevelFile::readU16(e.attribute("mask"), 0), 0xFFFF);
    // A plain int is held at its limit instead of wrapping.
    EXPECT_EQ(LevelFile::readInt(e.attribute("type")), INT_MAX);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(LevelFile::readInt(e.attribute("z")), 3);
    EXPECT_FALSE(LevelFile::readBool(e.attribute("absent")));
    // Element text: empty, "0" and "false" are false, anything else true.
    f.loadFromMemory("<l><a>0</a><b>false</b><c/><d>no</d><e>2.5</e></l>", "t.xml");
    EXPECT_FALSE(LevelFile::readTextBool(f.element("a")));
    EXPECT_FALSE(LevelFile::readTextBool(f.element("b")));
    EXPECT_FALSE(LevelFile::readTextBool(f.element("c")));
    // The same word "no" is false as an attribute but true as element text, so the two readers
    // cannot be swapped.
    EXPECT_TRUE(LevelFile::readTextBool(f.element("d")));
    EXPECT_FLOAT_EQ(LevelFile::readTextNumber(f.element("e")), 2.5f);
    EXPECT_FLOAT_EQ(LevelFile::readTextNumber(f.element("c")), 0);
}

TEST(LevelFile, EveryJointKindWithItsNumber) {
    // Must exist before build(), because the messages checked below are logged while the joints
    // are made.
    engine::LogCapture log;
    const float H = 576;
    auto b = build(fixture("joints.xml"), H);
    const auto& j = b->physics.joints;
    // All joints of the file keep their slot, with null where none was made. Gears name other
    // joints by number, so dropping a failed one would shift the numbers after it.
    ASSERT_EQ(j.size(), 11u);
    // e_unknownJoint marks a slot that must stay null. The last entry is a rope, which is made as
    // a distance joint.
    const b2JointType expected[] = {e_revoluteJoint, e_prismaticJoint, e_distanceJoint, e_pulleyJoint,
                                    e_unknownJoint,  e_gearJoint,      e_weldJoint,     e_distanceJoint};
    // Messages count joints from 1 and the vector from 0, so "joint 5" in the log is j[4].
    for (int i = 0; i < 8; ++i) {
        if (expected[i] == e_unknownJoint) {
            EXPECT_EQ(j[size_t(i)], nullptr) << "joint " << i + 1;
        } else {
            ASSERT_NE(j[size_t(i)], nullptr) << "joint " << i + 1;
            EXPECT_EQ(j[size_t(i)]->GetType(), expected[i]) << "joint " << i + 1;
        }
    }
    EXPECT_EQ(j[8], nullptr);   // names a body that does not exist
    EXPECT_EQ(j[9], nullptr);   // gear on the type-5 slot
    EXPECT_EQ(j[10], nullptr);  // no player without a level
    EXPECT_TRUE(log.contains("joint 5: type 5 makes no joint"));
    EXPECT_TRUE(log.contains("joint 9: no body \"nothere\""));
    EXPECT_TRUE(log.contains("joint 10: gear names joint 5"));
    EXPECT_TRUE(log.contains("joint 11: no body \"Player\""));
    // Eleven slots less the four null ones (joints 5, 9, 10 and 11) leave seven.
    EXPECT_EQ(b->world->jointCount(), 7);

    auto* rev = static_cast<b2RevoluteJoint*>(j[0]);
    EXPECT_EQ(rev->GetBodyA(), b->physics.ground);
    EXPECT_TRUE(rev->IsLimitEnabled());
    // File angles run clockwise and Box2D's counter-clockwise, so the limits change sign and also
    // places: 0.5 to 1 becomes -1 to -0.5. Negating without swapping would put the lower limit
    // above the upper.
    EXPECT_FLOAT_EQ(rev->GetLowerLimit(), -1.0f);  // -limitB
    EXPECT_FLOAT_EQ(rev->GetUpperLimit(), -0.5f);  // -limitA
    EXPECT_TRUE(rev->IsMotorEnabled());
    // The motor speed is negated for the same reason; the torque is a magnitude and keeps its
    // sign.
    EXPECT_FLOAT_EQ(rev->GetMotorSpeed(), -2);
    EXPECT_FLOAT_EQ(rev->GetMaxMotorTorque(), 100);
    EXPECT_NEAR(rev->GetAnchorA().y, (H - 320) / 48, 1e-5f);

    auto* pri = static_cast<b2PrismaticJoint*>(j[1]);
    EXPECT_NEAR(pri->GetLocalAxisA().y, 1.0f, 1e-6f);  // (0, 2) taken as a direction
    EXPECT_FLOAT_EQ(pri->GetLowerLimit(), -1);
    EXPECT_FLOAT_EQ(pri->GetUpperLimit(), 2);
    EXPECT_FLOAT_EQ(pri->GetMotorSpeed(), 3);  // not negated, unlike the revolute motor
    EXPECT_FLOAT_EQ(pri->GetMaxMotorForce(), 50);

    auto* dist = static_cast<b2DistanceJoint*>(j[2]);
    // 150 / 30 = 5 m. Zero stiffness makes the joint rigid instead of a spring.
    EXPECT_NEAR(dist->GetLength(), 5.0f, 1e-5f);  // 150 file units apart
    EXPECT_FLOAT_EQ(dist->GetStiffness(), 0);
    EXPECT_TRUE(dist->GetCollideConnected());

    auto* pulley = static_cast<b2PulleyJoint*>(j[3]);
    // The ground anchors sit straight above the bodies, 2 m and 3 m over their centres of mass.
    EXPECT_NEAR(pulley->GetGroundAnchorA().y - pulley->GetBodyA()->GetWorldCenter().y, 2.0f, 1e-5f);
    EXPECT_NEAR(pulley->GetGroundAnchorB().y - pulley->GetBodyB()->GetWorldCenter().y, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(pulley->GetGroundAnchorA().x, pulley->GetBodyA()->GetPosition().x);
    EXPECT_FLOAT_EQ(pulley->GetRatio(), 1.5f);

    auto* gear = static_cast<b2GearJoint*>(j[5]);
    // A gear joins two joints that exist already, so both named slots must be filled before it is
    // made.
    EXPECT_EQ(gear->GetJoint1(), j[0]);
    EXPECT_EQ(gear->GetJoint2(), j[1]);
    EXPECT_FLOAT_EQ(gear->GetRatio(), 2);

    auto* rope = static_cast<b2DistanceJoint*>(j[7]);
    EXPECT_NEAR(rope->GetMaxLength(), 5.0f, 1e-5f);
    // The lower bound is practically zero, so the joint resists only stretching. b2_linearSlop is
    // the smallest length Box2D accepts here.
    EXPECT_LE(rope->GetMinLength(), b2_linearSlop);
    EXPECT_NEAR(rope->GetAnchorB().y - rope->GetBodyB()->GetPosition().y, 10 * 1.6f / 48, 1e-5f);

    // Two seconds of simulation, so that joints with bad data would fail inside Box2D and not just
    // look right when read back.
    for (int i = 0; i < 120; ++i)
        b->world->step(1.0f / 60, 8, 3);
}

TEST(LevelFile, RopeHoldsOnlyAtItsFullLength) {
    // A box hung 2 m below a hook on a 3 m rope falls until the rope is taut; a distance joint would hold it
    // at 2 m.
    auto b = build(R"(<l>
        <body_0 x="0" y="0" geom="0"><radius>6</radius></body_0>
        <body_1 x="0" y="60" type="2" geom="0" den="1"><radius>6</radius></body_1>
        <joints><j type="10" bA="body_0" bB="body_1"><anchorA x="0" y="0"/><anchorB x="0" y="60"/><maxL>90</maxL></j></joints>
    </l>)");
    // at() throws when the list is empty, where [] would read past its end.
    ASSERT_NE(b->physics.joints.at(0), nullptr);
    b2Body* hook = b->body("body_0");
    b2Body* box = b->body("body_1");
    EXPECT_NEAR(b2Distance(hook->GetPosition(), box->GetPosition()), 2.0f, 1e-4f);
    // Three seconds are ample: at 15 m/s² the free metre of fall takes about 0.37 s, and the rest
    // lets the swing of the solver die down.
    for (int i = 0; i < 180; ++i)
        b->world->step(1.0f / 60, 8, 3);
    EXPECT_NEAR(b2Distance(hook->GetPosition(), box->GetPosition()), 3.0f, 0.02f);
}

// Inputs the fuzzer found that once crashed Box2D: each builds, steps and tears down cleanly, saying why it
// left something out.
TEST(LevelFile, InputsFoundByFuzzing) {
    struct Case {
        const char* file;
        const char* logged;  // null: nothing in particular
        bool hasGear;        // the crash needed a gear joint that was built
    };
    for (const Case& c : {Case{"fuzz_gear_on_static_body.xml", "gear joint needs dynamic bodies", false},
                          Case{"fuzz_reversed_prismatic_limits.xml", "swapped", false},
                          Case{"fuzz_gear_teardown.xml", nullptr, true}}) {
        // One capture spans both chain settings, so the message may come from either build.
        engine::LogCapture log;
        for (bool close : {true, false}) {
            auto b = build(fixture(c.file), 576, close);
            bool gear = false;
            for (b2Joint* j = b->world->get().GetJointList(); j; j = j->GetNext())
                gear |= j->GetType() == e_gearJoint;
            EXPECT_EQ(gear, c.hasGear) << c.file;
            // Box2D skips sleeping bodies together with their joints; waking them makes the solver
            // work on everything that was built.
            for (b2Body* body = b->world->get().GetBodyList(); body; body = body->GetNext())
                body->SetAwake(true);
            for (int i = 0; i < 30; ++i)
                b->world->step(1.0f / 30, 8, 3);
            // Half the bodies go (with their joints and the gears on those), the rest with the world.
            int n = 0;
            // Destroying a body also destroys its joints, which is what a gear built on one of
            // them has to survive. The map still holds the pointers to destroyed bodies, so it
            // must not be used to reach them after this loop.
            for (auto& [name, body] : b->physics.bodies)
                if (body && n++ % 2 == 0) b->world->destroyBody(body);
            b->world->step(1.0f / 30, 8, 3);
        }
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.file;
        }
    }
}

TEST(LevelFile, LoadsAlongTheSearchPaths) {
    // The search paths live in a shared instance, so it is reset before and after to keep them out
    // of other tests.
    engine::Assets::resetInstance();
    engine::Assets::instance().addSearchPath(std::string(TUMBO_FIXTURE_DIR) + "/levels");
    LevelFile f;
    EXPECT_TRUE(f.load("joints.xml"));
    EXPECT_TRUE(f.has("wheel"));
    engine::LogCapture log;
    // A failed load also empties the file: the root and the "wheel" element from the earlier load
    // are gone, so old data cannot be taken for the new level.
    EXPECT_FALSE(f.load("level_99.xml"));
    EXPECT_FALSE(f.root());
    EXPECT_FALSE(f.has("wheel"));
    EXPECT_TRUE(log.contains("level_99.xml"));
    engine::Assets::resetInstance();
}

}  // namespace
