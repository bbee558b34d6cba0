#pragma once
// The level file "level_%02d.xml": read with pugixml into plain descriptions (bounds, bodies with their
// shapes and materials, sprite placements, joints, checkpoints, stars, view points), and the builders that
// turn body and joint descriptions into Box2D objects through physics::World.
//
// File units: 1 unit is 1.6 points; x grows right, y grows down from the top of the design area (height H in
// points). Physics uses metres, PTM_RATIO points each, y up.
//
// Bad input never reaches Box2D: a body whose position is not a finite number in range is not built; a shape
// Box2D cannot take (polygon of fewer than 3 or more than 8 vertices, collinear, tiny, non-finite, an edge
// too short) is skipped; a joint naming a body or joint that does not exist is not built. Each of these logs
// one line naming the file and the element; the rest of the level is built.

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"

namespace physics {
class World;
}

constexpr float PTM_RATIO = 48.0f;
// Points per file unit.
constexpr float kFileUnit = 1.6f;

// Caps that keep a malformed or hostile file from costing unbounded memory or time. Shipped levels stay far
// below every one of them.
constexpr size_t kMaxLevelFileBytes = size_t(16) << 20;  // bigger files are not parsed at all
constexpr size_t kMaxChainVertices = 4096;               // vertices read per edge chain
constexpr size_t kMaxPolygonsPerBody = 1024;             // polygons read per body
constexpr size_t kMaxPolygonVerticesRead = 64;           // vertices read per polygon (more than 8 is refused)
constexpr size_t kMaxJoints = 4096;                      // joint elements read
constexpr size_t kMaxCheckPoints = 256;                  // checkpoint entries read
constexpr size_t kMaxViewPoints = 1024;                  // view point entries read
constexpr int kMaxBodyNumber = 100;                      // "body_%d" and "link%d" run 0..100
constexpr int kMaxStars = 30;                            // "star%d" run 1..30
constexpr int kMaxPrecipices = 5;                        // "precipice%d" run 1..5
// Shapes (fixtures) built. Every pair of overlapping shapes on two bodies that move costs the world step,
// so moving shapes are few; static ones only ever meet moving ones.
constexpr int kMaxFixturesPerBody = 4096;        // per static body (a chain read whole)
constexpr int kMaxFixturesPerMovingBody = 64;    // per dynamic or kinematic body
constexpr int kMaxFixturesPerLevel = 16384;      // in the whole world, when a body is built from the file
constexpr int kMaxMovingFixturesPerLevel = 512;  // of those, on bodies that move

// A position or offset as written in the file (file units, y down).
struct FilePoint {
    float x = 0, y = 0;
};

// Conversions for one screen: H is the design height in points.
struct LevelUnits {
    float H = 768;

    engine::Vec2 toPoints(const FilePoint& p) const { return {kFileUnit * p.x, H - kFileUnit * p.y}; }
    b2Vec2 toMetres(const FilePoint& p) const {
        return {kFileUnit * p.x / PTM_RATIO, (H - kFileUnit * p.y) / PTM_RATIO};
    }
    // A vertex relative to its body: only the y axis flips.
    b2Vec2 offsetToMetres(const FilePoint& v) const {
        return {kFileUnit * v.x / PTM_RATIO, -kFileUnit * v.y / PTM_RATIO};
    }
    static float lengthToPoints(float v) { return kFileUnit * v; }
    static float lengthToMetres(float v) { return kFileUnit * v / PTM_RATIO; }
};

// A body element (any name): attributes and geometry as written.
struct BodyDesc {
    std::string name;
    bool found = false;  // the file has an element of this name
    FilePoint pos;
    float rot = 0;  // degrees, clockwise on screen
    int type = 0;   // 0 static, 1 kinematic, 2 dynamic
    int geom = 0;   // 0 circle, 1 edge chain, 2 polygons
    float den = 0, frc = 0, rst = 0;
    bool sens = false;
    uint16_t category = 1, mask = 0xFFFF;
    float lDamp = 0, aDamp = 0;
    bool oneSide = false;
    bool hasImage = false;
    std::string image;
    float radius = 0;  // the "radius" element's text: a diameter, in file units
    std::vector<FilePoint> chain;
    std::vector<std::vector<FilePoint>> polygons;  // each in reverse document order (counter-clockwise, y up)
    bool cut = false;                              // a cap above cut the geometry short
};

// Sprite placement attributes of an element.
struct SpritePlacement {
    bool found = false;
    FilePoint pos;
    float dx = 0, dy = 0;  // anchor, fractions of the sprite's size
    float rot = 0;         // degrees, clockwise
    int z = 0;             // z-order is 5 times this
    bool hasSx = false, hasSy = false;
    float sx = 1, sy = 1;
    bool hasLong = false;
    float longLength = 0;  // file units
};

// The "frame" element: the level's bounds.
struct FileRect {
    float x = 0, y = 0, w = 0, h = 0;
    // Left edge 1.6 x, top H - 1.6 y, height 1.6 h, width 1.6 w - 2 (origin at the lower left).
    engine::Rect toPoints(const LevelUnits& u) const {
        return {kFileUnit * x, u.H - kFileUnit * y - kFileUnit * h, kFileUnit * w - 2, kFileUnit * h};
    }
};

// One child of "joints". Every element takes a number (1, 2, ...) whatever its type.
struct JointDesc {
    int number = 0;
    int type =
        0;  // 1 revolute, 2 prismatic, 3 distance, 4 pulley, 6 gear, 8 weld, 10 rope; others make nothing
    std::string bodyA, bodyB;
    bool collide = false;
    FilePoint anchor, anchorA, anchorB;
    b2Vec2 axis{0, 0};  // unscaled, physics axes
    bool hasLimit = false, isLimit = false;
    float limitA = 0, limitB = 0;
    bool hasMotor = false, isMotor = false;
    float speed = 0, torque = 0, force = 0;
    float maxLengthA = 0, maxLengthB = 0, ratio = 0;
    int j1 = 0, j2 = 0;
    float maxL = 0;
};

// One child of "viewPoints", as written: x and h in file units, f unscaled.
struct ViewPointDesc {
    float x = 0, f = 0, h = 0;
};

class LevelFile {
  public:
    LevelFile() = default;
    LevelFile(const LevelFile&) = delete;
    LevelFile& operator=(const LevelFile&) = delete;

    // Reads the file along the asset search paths. A missing file leaves an empty root; a malformed one keeps
    // what parsed before the error. Both log; false unless the whole file parsed.
    bool load(const std::string& name);
    bool loadFromMemory(std::string_view bytes, const std::string& fileName);

    const std::string& fileName() const { return fileName_; }
    pugi::xml_node root() const { return root_; }
    const pugi::xml_document& doc() const { return doc_; }

    // The first direct child of the root with that name; an empty node when there is none (which reads as an
    // element without attributes or children).
    pugi::xml_node element(std::string_view name) const;
    bool has(std::string_view name) const { return bool(element(name)); }

    // Attribute of a named element, read like strtod (absent: `absent`). For the objects' own attributes.
    float number(std::string_view name, const char* attribute, float absent = 0) const;

    BodyDesc readBody(std::string_view name) const;
    SpritePlacement readPlacement(std::string_view name) const;
    FileRect readFrame() const;
    std::vector<JointDesc> readJoints() const;
    std::vector<FilePoint> readCheckPoints() const;
    std::vector<ViewPointDesc> readViewPoints() const;
    // A numbered series: prefix + first, prefix + (first + 1), ... up to prefix + last, ending at the first
    // name the file lacks.
    std::vector<std::string> numberedNames(const char* prefix, int first, int last) const;
    // "star1", "star2", ... up to the first missing number (at most 30).
    std::vector<std::string> starNames() const;
    // "precipice1".. likewise (at most 5).
    std::vector<std::string> precipiceNames() const;

    // Value forms of the file.
    static float readNumber(const pugi::xml_attribute& a, float absent = 0);  // strtod, rest ignored
    static int readInt(const pugi::xml_attribute& a, int absent = 0);        // strtol base 10, clamped to int
    static uint16_t readU16(const pugi::xml_attribute& a, uint16_t absent);  // strtoul base 10, low 16 bits
    static bool readBool(const pugi::xml_attribute& a);                      // first char 1 t T y Y
    static float readTextNumber(const pugi::xml_node& n);                    // atof of the text, empty 0
    static bool readTextBool(const pugi::xml_node& n);                       // false: empty, "0", "false"
    static FilePoint readPoint(const pugi::xml_node& n);                     // its "x" and "y"

  private:
    void clear();
    void index();

    pugi::xml_document doc_;
    pugi::xml_node root_;
    std::string fileName_;
    // First child of each name, for the many look-ups by name (names live in the document).
    std::unordered_map<std::string_view, pugi::xml_node> byName_;
};

// Builds the body an element describes: position, angle, type, damping, and one fixture per shape with the
// element's material and filter. Null (logged) when the element is missing or cannot be placed. Shapes Box2D
// cannot take are skipped one by one (logged). closeChains: join the last chain vertex to the first when
// there are more than two (every volume but the fourth).
b2Body* buildBody(physics::World& world, const BodyDesc& desc, const LevelUnits& units, bool closeChains,
                  const std::string& fileName);

// Builds the joint; null (logged, or silently for the types that make no joint) when it cannot be built.
using BodyLookup = std::function<b2Body*(const std::string& name)>;
using JointLookup = std::function<b2Joint*(int number)>;
b2Joint* buildJoint(physics::World& world, const JointDesc& desc, const LevelUnits& units,
                    const BodyLookup& bodies, const JointLookup& joints, const std::string& fileName);

// The physics of a level alone, without sprites or objects: the walls "frameLeft" and "frameRight", the
// generic bodies "body_0".."body_100", and every joint, building on demand the bodies its elements name
// ("ground" is a static body at the origin; "Player" does not exist here). For the level checks, fuzzing and
// benchmarks.
struct LevelPhysics {
    b2Body* ground = nullptr;
    std::unordered_map<std::string, b2Body*> bodies;  // by element name; null for an element that failed
    std::vector<b2Joint*> joints;                     // joints[number - 1]; null where none was made
};
LevelPhysics buildLevelPhysics(physics::World& world, const LevelFile& file, const LevelUnits& units,
                               bool closeChains);
