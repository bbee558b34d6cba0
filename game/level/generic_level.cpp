#include "game/level/generic_level.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "game/level/level.h"

namespace {

// Elements the base level reads itself, or that only mark positions.
bool readByLevel(std::string_view name) {
    static constexpr std::array<std::string_view, 9> kFixed = {"frame",       "frameLeft",  "frameRight",
                                                               "checkPoints", "viewPoints", "joints",
                                                               "playerBall",  "bossBox",    "caveMask"};
    for (std::string_view f : kFixed)
        if (name == f) return true;
    for (std::string_view prefix : {"body_", "link", "star", "precipice", "decor_", "beginTeleport"})
        if (name.starts_with(prefix)) return true;
    return false;
}

// Objects made by their own classes, found by the start of the element name. A script knows better (the same
// name is a roll box in one level and a bomb in another, and "ach" names any kind), so only levels without a
// script go by this table; names it does not know become plain bodies.
struct ObjectMaker {
    std::string_view prefix;
    bool (*make)(Level& level, const std::string& name);
};
constexpr ObjectMaker kObjectMakers[] = {
    {"littleBox", [](Level& l, const std::string& n) { return l.createRollBox(n) != nullptr; }},
    {"rollBox", [](Level& l, const std::string& n) { return l.createRollBox(n) != nullptr; }},
    {"staticBox", [](Level& l, const std::string& n) { return l.createRollBox(n) != nullptr; }},
    {"taranBox", [](Level& l, const std::string& n) { return l.createTaranBox(n) != nullptr; }},
    {"ninja", [](Level& l, const std::string& n) { return l.createNinjaBox(n) != nullptr; }},
    {"bombBox", [](Level& l, const std::string& n) { return l.createBombBox(n) != nullptr; }},
    {"alien", [](Level& l, const std::string& n) { return l.createAlienBox(n) != nullptr; }},
    {"boomBox", [](Level& l, const std::string& n) { return l.createBoomBox(n) != nullptr; }},
    {"water", [](Level& l, const std::string& n) { return l.createWater(n, 0) != nullptr; }},
    {"blade", [](Level& l, const std::string& n) { return l.createBlade(n) != nullptr; }},
    {"move", [](Level& l, const std::string& n) { return l.createMovePlatform(n) != nullptr; }},
    {"beam", [](Level& l, const std::string& n) { return l.createBeam(n) != nullptr; }},
};

// Enemies of a kind this table cannot tell ("ach3" is a roll box here, a bomb there): left out with a word.
bool ambiguous(std::string_view name) {
    return name.starts_with("ach");
}

// The caves' key doors, "door%d" with its number: the door makes its own keys (their names depend on the
// level), so the keys are not built on their own. -1 for any other name.
int caveDoorNumber(const Level& level, std::string_view name) {
    if (level.vol != 5 || !name.starts_with("door") || name.size() == 4 || name.size() > 7) return -1;
    int k = 0;
    for (char c : name.substr(4)) {
        if (c < '0' || c > '9') return -1;
        k = k * 10 + (c - '0');
    }
    return k;
}

const ObjectMaker* makerFor(std::string_view name) {
    for (const ObjectMaker& m : kObjectMakers)
        if (name.starts_with(m.prefix)) return &m;
    return nullptr;
}

}  // namespace

void buildNamedElementsGenerically(Level& level) {
    int built = 0, objects = 0;
    for (pugi::xml_node e : level.root.children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string name = e.name();
        if (readByLevel(name)) continue;
        if (ambiguous(name)) {
            engine::log("level %02d: \"%s\" left out: without a script its kind is unknown", level.number,
                        name.c_str());
            continue;
        }
        if (const int k = caveDoorNumber(level, name); k >= 0) {
            // Door 0, the exit, is the decor's.
            if (k > 0 && !level.getBody(name) && level.createKeyDoor(k)) ++objects;
            continue;
        }
        if (level.vol == 5 && name.starts_with("key")) continue;
        if (const ObjectMaker* maker = makerFor(name)) {
            if (maker->make(level, name)) ++objects;
            continue;
        }
        if (!e.attribute("geom") && !e.attribute("type") && !e.first_child()) continue;  // a position only
        if (level.getBody(name)) continue;  // a second element of the same name
        if (Level::isSprite(name))
            level.createSpriteAndBody(name);
        else
            level.createBody(name);
        ++built;
    }
    level.createJoints();
    engine::log("level %02d: %d named elements and %d objects built without a script", level.number, built,
                objects);
}

engine::Ptr<Level> createGenericLevel(int n) {
    engine::Ptr<Level> level = Level::create(n);
    // Level::create has already made the numbered bodies, so the look-ups here can see them.
    if (level) buildNamedElementsGenerically(*level);
    return level;
}

engine::Ptr<Level> createGenericLevelFromFile(const std::string& fileName, int n) {
    engine::Ptr<Level> level = Level::createFromFile(fileName, n);
    if (level) buildNamedElementsGenerically(*level);
    return level;
}
