#include "game/level/level_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/assets.h"
#include "engine/log.h"
#include "physics/shapes.h"
#include "physics/world.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Angles beyond this many radians are nonsense from a broken file; sin and cos lose all precision there.
constexpr float kMaxAngle = 1.0e6f;

// One pass over an element's attributes takes the first of a repeated name: true the first time a bit is
// asked.
struct FirstOfEach {
    unsigned seen = 0;
    bool operator()(unsigned bit) {
        const bool is = (seen & bit) == 0;
        seen |= bit;
        return is;
    }
};

// Lets the walks below step over text and comments between tags, so these are not taken for
// vertices, joints or points.
bool isElement(const pugi::xml_node& n) {
    return n.type() == pugi::node_element;
}

// Calls fn on each element child in document order until fn returns false. That return value is
// how the readers stop at their caps. An empty parent has no children, so a missing element simply
// gives no calls.
template <typename Fn>
void forEachElement(const pugi::xml_node& parent, Fn fn) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (isElement(c) && !fn(c)) return;
}

// Converting a double outside the int range is undefined behaviour, so the value is clamped first.
// NaN and infinity become 0, which is no valid joint number because numbering starts at 1.
int toInt(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// What strtod reads from the text, the common form (an optional sign, at most 15 digits, an optional
// point, nothing after) without strtod's general machinery: the digits make an exact double and so does
// the power of ten, so their quotient is the correctly rounded value strtod gives too. Anything else
// (exponents, spaces, hex, inf, trailing text, long digit strings) goes to strtod itself.
double parseNumber(const char* text) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++count > 15) return std::strtod(text, nullptr);
            digits = digits * 10 + uint64_t(c - '0');
            fraction += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (*p != 0 || count == 0) return std::strtod(text, nullptr);
    const double v = double(digits) / kPow10[fraction];
    return negative ? -v : v;
}

}  // namespace

// ---------- value forms ----------

float LevelFile::readNumber(const pugi::xml_attribute& a, float absent) {
    if (!a) return absent;
    return float(parseNumber(a.value()));
}

int LevelFile::readInt(const pugi::xml_attribute& a, int absent) {
    if (!a) return absent;
    // strtol saturates at the limits of long, which can be wider than int, so the next line clamps
    // once more instead of letting the cast drop the high bits.
    const long v = std::strtol(a.value(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

uint16_t LevelFile::readU16(const pugi::xml_attribute& a, uint16_t absent) {
    if (!a) return absent;
    // The cast keeps the low 16 bits instead of clamping: "65535" gives 0xFFFF, "65536" gives 0,
    // and "-1" wraps round to 0xFFFF, a mask with every bit set.
    return uint16_t(std::strtoul(a.value(), nullptr, 10));
}

bool LevelFile::readBool(const pugi::xml_attribute& a) {
    if (!a) return false;
    // An attribute with an empty value yields the terminating zero here and so reads as false, as
    // does a word such as "on".
    const char c = a.value()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

float LevelFile::readTextNumber(const pugi::xml_node& n) {
    return float(parseNumber(n.text().get()));
}

// Looser than readBool: text other than the three listed forms counts as true. "no" is therefore
// true as an element's text but false as an attribute, so the two readers cannot be swapped.
bool LevelFile::readTextBool(const pugi::xml_node& n) {
    const char* t = n.text().get();
    return !(t[0] == 0 || std::strcmp(t, "0") == 0 || std::strcmp(t, "false") == 0);
}

// Coordinates that are missing read as 0, so an absent anchor element becomes the point (0, 0) and
// not an error.
FilePoint LevelFile::readPoint(const pugi::xml_node& n) {
    return {readNumber(n.attribute("x")), readNumber(n.attribute("y"))};
}

// ---------- loading ----------

bool LevelFile::load(const std::string& name) {
    fileName_ = name;
    // Drops the previous level before anything can fail, so an early return does not leave old
    // elements readable under the new file name.
    clear();
    const std::string path = engine::Assets::instance().fullPathForFilename(name);
    if (path.empty()) {
        engine::log("level %s: file not found", name.c_str());
        clear();
        return false;
    }
    // The size is asked for before reading, so an oversized file does not take up memory. If the
    // query itself fails, ec is set and the read goes ahead; loadFromMemory then applies the same
    // limit to the bytes.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxLevelFileBytes) {
        engine::log("level %s: file of %llu bytes is over the %zu byte limit; not read", name.c_str(),
                    static_cast<unsigned long long>(size), kMaxLevelFileBytes);
        clear();
        return false;
    }
    bool ok = false;
    const std::string bytes = engine::Assets::instance().readFile(name, &ok);
    if (!ok) {
        clear();
        return false;
    }
    // Handing over a local string is fine because load_buffer parses a copy that the document
    // owns.
    return loadFromMemory(bytes, name);
}

// The root handle and the index's string_view keys point into the document's memory, so the three
// are emptied together. Resetting the document alone would leave dangling names behind.
void LevelFile::clear() {
    doc_.reset();
    root_ = pugi::xml_node();
    byName_.clear();
}

bool LevelFile::loadFromMemory(std::string_view bytes, const std::string& fileName) {
    fileName_ = fileName;
    clear();
    // Stays true only if the whole input parsed. A false result can still come with a usable
    // partial tree, so callers that want strictness must look at the return value and not at
    // root().
    bool ok = true;
    if (bytes.size() > kMaxLevelFileBytes) {
        engine::log("level %s: %zu bytes is over the %zu byte limit; not read", fileName_.c_str(),
                    bytes.size(), kMaxLevelFileBytes);
        return false;
    }
    if (!bytes.empty()) {
        const pugi::xml_parse_result r = doc_.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
        if (!r) {
            // pugixml keeps the tree it built up to the error: read that much.
            engine::log("level %s: XML error at byte %lld: %s; reading what parsed", fileName_.c_str(),
                        static_cast<long long>(r.offset), r.description());
            ok = false;
        }
    } else {
        engine::log("level %s: empty file", fileName_.c_str());
        ok = false;
    }
    // Runs after a parse error as well, since the root may already be in the tree. Other top-level
    // nodes that come before the root element are passed over.
    for (pugi::xml_node c = doc_.first_child(); c; c = c.next_sibling()) {
        if (isElement(c)) {
            root_ = c;
            break;
        }
    }
    // Empty input has already logged its own line, so it does not get a second one here.
    if (!root_ && !bytes.empty()) engine::log("level %s: no root element", fileName_.c_str());
    // Must come after root_ is set. With no root the walk finds nothing, the index stays empty,
    // and look-ups then return empty nodes.
    index();
    return ok;
}

void LevelFile::index() {
    forEachElement(root_, [&](const pugi::xml_node& c) {
        // The key is a view of the name stored in the document, not a copy, so it is valid only
        // until the next load or clear.
        byName_.emplace(std::string_view(c.name()), c);  // keeps the first of each name
        return true;
    });
}

pugi::xml_node LevelFile::element(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? pugi::xml_node() : it->second;
}

float LevelFile::number(std::string_view name, const char* attribute, float absent) const {
    // An element that does not exist needs no separate test: attribute() on an empty node gives an
    // empty attribute, and readNumber answers that with the fallback.
    return readNumber(element(name).attribute(attribute), absent);
}

// ---------- descriptions ----------

BodyDesc LevelFile::readBody(std::string_view name) const {
    BodyDesc d;
    d.name = std::string(name);
    const pugi::xml_node e = element(name);
    if (!e) return d;
    d.found = true;
    // One pass over the attributes rather than a search for each (absent ones would scan them all); as
    // with a search, the first of a repeated name counts.
    enum : unsigned {
        X = 1,
        Y = 2,
        Rot = 4,
        Type = 8,
        Geom = 16,
        Den = 32,
        Frc = 64,
        Rst = 128,
        Sens = 256,
        Category = 512,
        Mask = 1024,
        LDamp = 2048,
        ADamp = 4096,
        OneSide = 8192,
        Image = 16384
    };
    FirstOfEach first;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view n = a.name();
        if (n == "x" && first(X))
            d.pos.x = readNumber(a);
        else if (n == "y" && first(Y))
            d.pos.y = readNumber(a);
        else if (n == "rot" && first(Rot))
            d.rot = readNumber(a);
        else if (n == "type" && first(Type))
            d.type = readInt(a);
        else if (n == "geom" && first(Geom))
            d.geom = readInt(a);
        else if (n == "den" && first(Den))
            d.den = readNumber(a);
        else if (n == "frc" && first(Frc))
            d.frc = readNumber(a);
        else if (n == "rst" && first(Rst))
            d.rst = readNumber(a);
        else if (n == "sens" && first(Sens))
            d.sens = readBool(a);
        else if (n == "category" && first(Category))
            d.category = readU16(a, 1);
        else if (n == "mask" && first(Mask))
            d.mask = readU16(a, 0xFFFF);
        else if (n == "lDamp" && first(LDamp))
            d.lDamp = readNumber(a);
        else if (n == "aDamp" && first(ADamp))
            d.aDamp = readNumber(a);
        else if (n == "oneSide" && first(OneSide))
            d.oneSide = readBool(a);
        else if (n == "image" && first(Image))
            d.hasImage = true, d.image = a.value();
    }
    switch (d.geom) {
        case 0:
            d.radius = readTextNumber(e.child("radius"));
            break;
        case 1:
            forEachElement(e, [&](const pugi::xml_node& v) {
                if (d.chain.size() >= kMaxChainVertices) return !(d.cut = true);
                d.chain.push_back(readPoint(v));
                return true;
            });
            break;
        case 2:
            forEachElement(e, [&](const pugi::xml_node& p) {
                if (d.polygons.size() >= kMaxPolygonsPerBody) return !(d.cut = true);
                std::vector<FilePoint> poly;
                forEachElement(p, [&](const pugi::xml_node& v) {
                    if (poly.size() >= kMaxPolygonVerticesRead) return !(d.cut = true);
                    poly.push_back(readPoint(v));
                    return true;
                });
                d.polygons.emplace_back(poly.rbegin(), poly.rend());
                return true;
            });
            break;
        default:
            break;
    }
    return d;
}

SpritePlacement LevelFile::readPlacement(std::string_view name) const {
    SpritePlacement s;
    const pugi::xml_node e = element(name);
    if (!e) return s;
    s.found = true;
    // One pass, as for bodies: the first of a repeated name counts.
    enum : unsigned { X = 1, Y = 2, Dx = 4, Dy = 8, Rot = 16, Z = 32, Sx = 64, Sy = 128, Long = 256 };
    FirstOfEach first;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view n = a.name();
        if (n == "x" && first(X))
            s.pos.x = readNumber(a);
        else if (n == "y" && first(Y))
            s.pos.y = readNumber(a);
        else if (n == "dx" && first(Dx))
            s.dx = readNumber(a);
        else if (n == "dy" && first(Dy))
            s.dy = readNumber(a);
        else if (n == "rot" && first(Rot))
            s.rot = readNumber(a);
        else if (n == "z" && first(Z))
            s.z = readInt(a);
        else if (n == "sx" && first(Sx))
            s.hasSx = true, s.sx = readNumber(a);
        else if (n == "sy" && first(Sy))
            s.hasSy = true, s.sy = readNumber(a);
        else if (n == "long" && first(Long))
            s.hasLong = true, s.longLength = readNumber(a);
    }
    return s;
}

FileRect LevelFile::readFrame() const {
    const pugi::xml_node e = element("frame");
    FileRect r{readNumber(e.attribute("x")), readNumber(e.attribute("y")), readNumber(e.attribute("w")),
               readNumber(e.attribute("h"))};
    // A rectangle drawn the other way round: the same area, said once.
    if (r.w < 0 || r.h < 0) {
        if (r.w < 0) r.x += r.w, r.w = -r.w;
        if (r.h < 0) r.y += r.h, r.h = -r.h;
        engine::log("level %s: \"frame\" has a negative size; read as x %g y %g w %g h %g", fileName_.c_str(),
                    double(r.x), double(r.y), double(r.w), double(r.h));
    }
    return r;
}

std::vector<JointDesc> LevelFile::readJoints() const {
    std::vector<JointDesc> joints;
    forEachElement(element("joints"), [&](const pugi::xml_node& e) {
        if (joints.size() >= kMaxJoints) {
            engine::log("level %s: more than %zu joints; the rest are not read", fileName_.c_str(),
                        kMaxJoints);
            // Returning false ends the walk, so the limit is logged once and not for each further
            // joint.
            return false;
        }
        JointDesc j;
        // The number is the position among the elements, counted from 1, and is given before the
        // type is judged. Elements that will make no joint still use one up, so the references in
        // j1 and j2 keep their meaning.
        j.number = int(joints.size()) + 1;
        j.type = readInt(e.attribute("type"));
        j.bodyA = e.attribute("bA").value();
        j.bodyB = e.attribute("bB").value();
        j.collide = readBool(e.attribute("col"));
        j.anchor = readPoint(e.child("anchor"));
        j.anchorA = readPoint(e.child("anchorA"));
        j.anchorB = readPoint(e.child("anchorB"));
        const FilePoint axis = readPoint(e.child("axis"));
        // Copied without the y flip that points receive and without normalising; buildJoint
        // normalises it and rejects a zero vector.
        j.axis.Set(axis.x, axis.y);
        // The isLimit child decides whether limits exist at all: limitA and limitB are ignored
        // without it. isMotor plays the same part for speed, torque and force.
        if (pugi::xml_node n = e.child("isLimit")) {
            j.hasLimit = true;
            j.isLimit = readTextBool(n);
            j.limitA = readTextNumber(e.child("limitA"));
            j.limitB = readTextNumber(e.child("limitB"));
        }
        if (pugi::xml_node n = e.child("isMotor")) {
            j.hasMotor = true;
            j.isMotor = readTextBool(n);
            j.speed = readTextNumber(e.child("speed"));
            j.torque = readTextNumber(e.child("torque"));
            j.force = readTextNumber(e.child("force"));
        }
        j.maxLengthA = readTextNumber(e.child("maxLengthA"));
        j.maxLengthB = readTextNumber(e.child("maxLengthB"));
        j.ratio = readTextNumber(e.child("ratio"));
        // Parsed as a number first and then truncated, so "2.0" works as well as "2". Missing or
        // unusable text gives 0, which matches no joint.
        j.j1 = toInt(readTextNumber(e.child("j1")));
        j.j2 = toInt(readTextNumber(e.child("j2")));
        j.maxL = readTextNumber(e.child("maxL"));
        joints.push_back(std::move(j));
        return true;
    });
    return joints;
}

std::vector<FilePoint> LevelFile::readCheckPoints() const {
    std::vector<FilePoint> points;
    forEachElement(element("checkPoints"), [&](const pugi::xml_node& e) {
        if (points.size() >= kMaxCheckPoints) {
            engine::log("level %s: more than %zu checkpoints; the rest are not read", fileName_.c_str(),
                        kMaxCheckPoints);
            return false;
        }
        points.push_back(readPoint(e));
        return true;
    });
    if (points.empty())
        engine::log("level %s: no checkpoints; a lost attempt starts the level again", fileName_.c_str());
    return points;
}

std::vector<ViewPointDesc> LevelFile::readViewPoints() const {
    std::vector<ViewPointDesc> points;
    forEachElement(element("viewPoints"), [&](const pugi::xml_node& e) {
        if (points.size() >= kMaxViewPoints) {
            engine::log("level %s: more than %zu view points; the rest are not read", fileName_.c_str(),
                        kMaxViewPoints);
            return false;
        }
        // The three values are passed on unconverted and unchecked, so a non-finite number in the
        // file reaches the caller.
        points.push_back(
            {readNumber(e.attribute("x")), readNumber(e.attribute("f")), readNumber(e.attribute("h"))});
        return true;
    });
    return points;
}

std::vector<std::string> LevelFile::numberedNames(const char* prefix, int first, int last) const {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        std::string name = prefix + std::to_string(n);
        if (!has(name)) break;
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> LevelFile::starNames() const {
    return numberedNames("star", 1, kMaxStars);
}
std::vector<std::string> LevelFile::precipiceNames() const {
    return numberedNames("precipice", 1, kMaxPrecipices);
}

// ---------- building ----------

namespace {

// A material number the file got wrong reads as 0, with a log line; Box2D asserts on negative or non-finite.
float material(float v, bool mayBeNegative, const char* what, const BodyDesc& d, const std::string& file) {
    // NaN and infinity fail whatever the sign rule. buildBody permits negative values for
    // restitution only; density, friction and both dampings must be 0 or more.
    if (std::isfinite(v) && (mayBeNegative || v >= 0)) return v;
    engine::log("level %s: element \"%s\": %s %g is not usable; 0 instead", file.c_str(), d.name.c_str(),
                what, double(v));
    return 0;
}

// Box2D asserts that a joint's lower limit is not above its upper one; a file that has them the wrong way
// round (limitA above limitB) gets the same range the right way round.
void orderLimits(float& lower, float& upper, const JointDesc& j, const std::string& file) {
    // Takes the already negated limits. With limitA 10 and limitB -10 the caller passes lower 10
    // and upper -10, and the swap yields -10 to 10. Both must be finite, since a NaN would fail
    // this comparison and be swapped to no purpose; the callers check that first.
    if (lower <= upper) return;
    engine::log("level %s: joint %d: limitA %g is above limitB %g; swapped", file.c_str(), j.number,
                double(j.limitA), double(j.limitB));
    std::swap(lower, upper);
}

}  // namespace

b2Body* buildBody(physics::World& world, const BodyDesc& d, const LevelUnits& units, bool closeChains,
                  const std::string& file) {
    const char* f = file.c_str();
    const char* n = d.name.c_str();
    if (!d.found) {
        engine::log("level %s: no element \"%s\"; no body", f, n);
        return nullptr;
    }
    if (d.type < 0 || d.type > 2) {
        engine::log("level %s: element \"%s\": body type %d unknown; no body", f, n, d.type);
        return nullptr;
    }
    const b2Vec2 pos = units.toMetres(d.pos);
    const float angle = -d.rot * kDegToRad;
    if (!physics::isPlaceable(pos) || !std::isfinite(angle) || std::fabs(angle) > kMaxAngle) {
        engine::log("level %s: element \"%s\": position or rotation not finite or out of range; no body", f,
                    n);
        return nullptr;
    }
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(d.type);
    def.position = pos;
    def.angle = angle;
    def.linearDamping = material(d.lDamp, false, "lDamp", d, file);
    def.angularDamping = material(d.aDamp, false, "aDamp", d, file);
    b2Body* body = world.createBody(def);
    if (!body) {
        engine::log("level %s: element \"%s\": Box2D refused the body", f, n);
        return nullptr;
    }
    physics::record(body)->oneSide = d.oneSide;

    b2FixtureDef fd;
    fd.density = material(d.den, false, "den", d, file);
    fd.friction = material(d.frc, false, "frc", d, file);
    fd.restitution = material(d.rst, true, "rst", d, file);
    fd.isSensor = d.sens;
    fd.filter.categoryBits = d.category;
    fd.filter.maskBits = d.mask;
    fd.filter.groupIndex = 0;

    int skipped = 0, total = 0;
    const char* firstWhy = nullptr;
    auto note = [&](bool ok, const char* why) {
        ++total;
        if (!ok) {
            ++skipped;
            if (!firstWhy) firstWhy = why;
        }
    };
    // The caps on shapes: a few moving bodies with hundreds of overlapping shapes each would stall every
    // step.
    const bool moving = d.type != 0;
    const int bodyCap = moving ? kMaxFixturesPerMovingBody : kMaxFixturesPerBody;
    int inWorld = world.fixtureCount(), movingInWorld = world.movingFixtureCount();
    int made = 0, overCap = 0;
    int capMet = 0;  // the first cap met: 1 the body's, 2 the level's, 3 the level's on moving bodies
    auto make = [&](const b2Shape& shape) {
        int cap = 0;
        if (made >= bodyCap)
            cap = 1;
        else if (inWorld >= kMaxFixturesPerLevel)
            cap = 2;
        else if (moving && movingInWorld >= kMaxMovingFixturesPerLevel)
            cap = 3;
        if (cap) {
            if (!capMet) capMet = cap;
            ++overCap;
            return;
        }
        fd.shape = &shape;
        if (world.createFixture(body, fd)) {
            ++made;
            ++inWorld;
            if (moving) ++movingInWorld;
        }
    };
    switch (d.geom) {
        case 0: {
            b2CircleShape circle;
            const char* why = "";
            const bool ok =
                physics::makeCircle({0, 0}, LevelUnits::lengthToMetres(d.radius) * 0.5f, circle, &why);
            if (ok) make(circle);
            note(ok, why);
            break;
        }
        case 1: {
            const size_t count = d.chain.size();
            const size_t edges = count < 2 ? 0 : (closeChains && count > 2 ? count : count - 1);
            if (count < 2)
                engine::log("level %s: element \"%s\": a chain of %zu vertex%s makes no edge; no shape", f, n,
                            count, count == 1 ? "" : "es");
            for (size_t k = 0; k < edges; ++k) {
                b2EdgeShape edge;
                const char* why = "";
                const bool ok = physics::makeEdge(units.offsetToMetres(d.chain[k]),
                                                  units.offsetToMetres(d.chain[(k + 1) % count]), edge, &why);
                if (ok) make(edge);
                note(ok, why);
            }
            break;
        }
        case 2: {
            for (const auto& poly : d.polygons) {
                b2Vec2 pts[b2_maxPolygonVertices];
                const int count = int(poly.size());
                for (int i = 0; i < count && i < b2_maxPolygonVertices; ++i)
                    pts[i] = units.offsetToMetres(poly[i]);
                b2PolygonShape shape;
                const char* why = "";
                const bool ok = physics::makePolygon(pts, count, shape, &why);
                if (ok) make(shape);
                note(ok, why);
            }
            break;
        }
        default:
            break;  // no fixture
    }
    if (skipped > 0) {
        engine::log("level %s: element \"%s\": %d of %d shapes skipped (%s)", f, n, skipped, total, firstWhy);
    }
    if (overCap > 0) {
        if (capMet == 1)
            engine::log("level %s: element \"%s\": %d shapes left out, over the %d a %s body may have", f, n,
                        overCap, bodyCap, moving ? "moving" : "static");
        else if (capMet == 2)
            engine::log("level %s: element \"%s\": %d shapes left out, the level is at its %d shapes", f, n,
                        overCap, kMaxFixturesPerLevel);
        else
            engine::log(
                "level %s: element \"%s\": %d shapes left out, the level is at its %d shapes on moving "
                "bodies",
                f, n, overCap, kMaxMovingFixturesPerLevel);
    }
    if (d.cut) engine::log("level %s: element \"%s\": geometry over the read limits was cut", f, n);
    return body;
}

b2Joint* buildJoint(physics::World& world, const JointDesc& j, const LevelUnits& units,
                    const BodyLookup& bodies, const JointLookup& joints, const std::string& file) {
    const char* f = file.c_str();
    // Types that make no joint leave before the bodies are looked up, because the lookup may
    // itself build a body, as it does in buildLevelPhysics.
    switch (j.type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 8:
        case 10:
            break;
        default:
            engine::log("level %s: joint %d: type %d makes no joint", f, j.number, j.type);
            return nullptr;
    }
    b2Body* a = bodies ? bodies(j.bodyA) : nullptr;
    b2Body* b = bodies ? bodies(j.bodyB) : nullptr;
    if (!a || !b) {
        engine::log("level %s: joint %d: no body \"%s\"; no joint", f, j.number,
                    (!a ? j.bodyA : j.bodyB).c_str());
        return nullptr;
    }
    // Box2D asserts that a joint connects two different bodies, so this has to be caught before a
    // definition reaches it.
    if (a == b) {
        engine::log("level %s: joint %d: both ends on \"%s\"; no joint", f, j.number, j.bodyA.c_str());
        return nullptr;
    }
    auto placeable = [&](const FilePoint& p, const char* what) {
        if (physics::isPlaceable(units.toMetres(p))) return true;
        engine::log("level %s: joint %d: %s not finite or out of range; no joint", f, j.number, what);
        return false;
    };
    auto finite = [&](std::initializer_list<float> values) {
        for (float v : values) {
            if (!std::isfinite(v)) {
                engine::log("level %s: joint %d: a value is not finite; no joint", f, j.number);
                return false;
            }
        }
        return true;
    };

    b2Joint* made = nullptr;
    switch (j.type) {
        case 1: {
            if (!placeable(j.anchor, "anchor") || !finite({j.limitA, j.limitB, j.speed, j.torque}))
                return nullptr;
            b2RevoluteJointDef def;
            // Initialize derives the local anchors and the reference angle from where the bodies
            // are now, so both must already stand in their starting pose.
            def.Initialize(a, b, units.toMetres(j.anchor));
            def.collideConnected = j.collide;
            if (j.hasLimit) {
                def.enableLimit = j.isLimit;
                // Negating a range exchanges its ends: limitA -0.5 and limitB 1 become lower -1
                // and upper 0.5. The values go in as radians, without the degree conversion that
                // rot gets.
                def.lowerAngle = -j.limitB;
                def.upperAngle = -j.limitA;
                orderLimits(def.lowerAngle, def.upperAngle, j, file);
            }
            if (j.hasMotor) {
                def.enableMotor = j.isMotor;
                def.motorSpeed = -j.speed;
                // The maximum is a magnitude and the direction comes from the speed, so a negative
                // torque in the file loses its sign.
                def.maxMotorTorque = std::fabs(j.torque);
            }
            made = world.createJoint(def);
            break;
        }
        case 2: {
            if (!placeable(j.anchor, "anchor") ||
                !finite({j.axis.x, j.axis.y, j.limitA, j.limitB, j.speed, j.force}))
                return nullptr;
            b2Vec2 axis = j.axis;
            // Normalize returns the length the vector had before, so one call both scales the axis
            // and detects one with no direction.
            if (axis.Normalize() < b2_epsilon) {
                engine::log("level %s: joint %d: prismatic axis of zero length; no joint", f, j.number);
                return nullptr;
            }
            b2PrismaticJointDef def;
            def.Initialize(a, b, units.toMetres(j.anchor), axis);
            def.collideConnected = j.collide;
            if (j.hasLimit) {
                def.enableLimit = j.isLimit;
                def.lowerTranslation = -j.limitB;
                def.upperTranslation = -j.limitA;
                orderLimits(def.lowerTranslation, def.upperTranslation, j, file);
            }
            if (j.hasMotor) {
                def.enableMotor = j.isMotor;
                def.motorSpeed = j.speed;
                def.maxMotorForce = std::fabs(j.force);
            }
            made = world.createJoint(def);
            break;
        }
        case 3: {
            if (!placeable(j.anchorA, "anchorA") || !placeable(j.anchorB, "anchorB")) return nullptr;
            b2DistanceJointDef def;
            // Initialize takes the length from the current distance between the anchors and uses
            // it as minimum and maximum too. With zero stiffness the joint then acts as a rigid
            // rod.
            def.Initialize(a, b, units.toMetres(j.anchorA), units.toMetres(j.anchorB));
            def.collideConnected = j.collide;
            def.stiffness = 0;
            def.damping = 0;
            made = world.createJoint(def);
            break;
        }
        case 4: {
            const float la = LevelUnits::lengthToMetres(j.maxLengthA),
                        lb = LevelUnits::lengthToMetres(j.maxLengthB);
            if (!finite({la, lb, j.ratio})) return nullptr;
            // Box2D asserts on this inside Initialize, before the world could refuse it.
            if (!(j.ratio > b2_epsilon)) {
                engine::log("level %s: joint %d: pulley ratio %g not above 0; no joint", f, j.number,
                            double(j.ratio));
                return nullptr;
            }
            // Each pulley wheel hangs above its body: x comes from the body's origin, y from its
            // centre of mass plus the length. A maxLengthA of 300 puts the wheel 300 * 1.6 / 48 =
            // 10 metres above that centre.
            const b2Vec2 groundA(a->GetPosition().x, a->GetWorldCenter().y + la);
            const b2Vec2 groundB(b->GetPosition().x, b->GetWorldCenter().y + lb);
            if (!physics::isPlaceable(groundA) || !physics::isPlaceable(groundB)) {
                engine::log("level %s: joint %d: pulley lengths out of range; no joint", f, j.number);
                return nullptr;
            }
            b2PulleyJointDef def;
            def.Initialize(a, b, groundA, groundB, a->GetPosition(), b->GetPosition(), j.ratio);
            def.collideConnected = j.collide;
            made = world.createJoint(def);
            break;
        }
        case 6: {
            // The lookup decides which numbers resolve. An empty function counts as finding
            // nothing, so a caller without joints can still pass gear descriptions.
            b2Joint* j1 = joints ? joints(j.j1) : nullptr;
            b2Joint* j2 = joints ? joints(j.j2) : nullptr;
            if (!j1 || !j2) {
                engine::log("level %s: joint %d: gear names joint %d that does not exist; no joint", f,
                            j.number, !j1 ? j.j1 : j.j2);
                return nullptr;
            }
            if (!finite({j.ratio})) return nullptr;
            b2GearJointDef def;
            def.bodyA = a;
            def.bodyB = b;
            // Box2D's gear joint keeps pointers to both joints, so they must outlive it.
            def.joint1 = j1;
            def.joint2 = j2;
            def.ratio = j.ratio;
            def.collideConnected = j.collide;
            made = world.createJoint(def);
            break;
        }
        case 8: {
            if (!placeable(j.anchor, "anchor")) return nullptr;
            b2WeldJointDef def;
            def.Initialize(a, b, units.toMetres(j.anchor));
            def.collideConnected = j.collide;
            made = world.createJoint(def);
            break;
        }
        case 10: {
            if (!placeable(j.anchorA, "anchorA") || !placeable(j.anchorB, "anchorB")) return nullptr;
            const float maxLength = LevelUnits::lengthToMetres(j.maxL);
            // Zero is accepted and holds the two anchors together. The log gives the length in
            // file units, as written.
            if (!std::isfinite(maxLength) || maxLength < 0 || maxLength > physics::kMaxLength) {
                engine::log("level %s: joint %d: rope length %g not usable; no joint", f, j.number,
                            double(j.maxL));
                return nullptr;
            }
            // A rope: a distance joint that only stops the ends from getting further apart than maxLength.
            b2DistanceJointDef def;
            // Filled in by hand because Initialize would fix the length to the present anchor
            // distance, while a rope's limit comes from the file.
            def.bodyA = a;
            def.bodyB = b;
            def.localAnchorA = a->GetLocalPoint(units.toMetres(j.anchorA));
            def.localAnchorB = b->GetLocalPoint(units.toMetres(j.anchorB));
            def.minLength = 0;
            def.maxLength = maxLength;
            def.length = maxLength;
            // Zero stiffness means no spring pulls towards length, so between the minimum of 0 and
            // the maximum the ends move freely.
            def.stiffness = 0;
            def.damping = 0;
            def.collideConnected = j.collide;
            made = world.createJoint(def);
            break;
        }
    }
    if (!made) engine::log("level %s: joint %d: Box2D refused the joint", f, j.number);
    return made;
}

LevelPhysics buildLevelPhysics(physics::World& world, const LevelFile& file, const LevelUnits& units,
                               bool closeChains) {
    LevelPhysics lp;
    lp.ground = world.createBody(b2BodyDef());
    auto bodyNamed = [&](const std::string& name) -> b2Body* {
        if (name == "ground") return lp.ground;
        auto it = lp.bodies.find(name);
        if (it != lp.bodies.end()) return it->second;
        b2Body* b = file.has(name)
                        ? buildBody(world, file.readBody(name), units, closeChains, file.fileName())
                        : nullptr;
        lp.bodies.emplace(name, b);
        return b;
    };
    bodyNamed("frameLeft");
    bodyNamed("frameRight");
    for (int n = 0; n <= kMaxBodyNumber; ++n) {
        const std::string name = "body_" + std::to_string(n);
        if (file.has(name)) bodyNamed(name);
    }
    // Numbered bodies past the run are not built; say which.
    for (pugi::xml_node c = file.root().first_child(); c; c = c.next_sibling()) {
        const char* name = c.name();
        if (c.type() != pugi::node_element || std::strncmp(name, "body_", 5) != 0) continue;
        char* end = nullptr;
        const long n = std::strtol(name + 5, &end, 10);
        if (end != name + 5 && *end == '\0' && n > kMaxBodyNumber)
            engine::log("level %s: element \"%s\" is past body_%d, the last numbered body built; not built",
                        file.fileName().c_str(), name, kMaxBodyNumber);
    }
    const std::vector<JointDesc> descs = file.readJoints();
    lp.joints.reserve(descs.size());
    for (const JointDesc& d : descs) {
        b2Joint* j = buildJoint(
            world, d, units, bodyNamed,
            [&](int number) -> b2Joint* {
                return number >= 1 && size_t(number) <= lp.joints.size() ? lp.joints[size_t(number) - 1]
                                                                         : nullptr;
            },
            file.fileName());
        lp.joints.push_back(j);
    }
    return lp;
}
