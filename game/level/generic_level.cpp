/*
 * Walks the children of the file's root and turns each remaining named element into a body, with a
 * picture when a loaded frame has its name. Names the base level handles and names that need their
 * own class are filtered out first. Joints are made after the loop because they find their bodies
 * by name.
 */
#include "game/level/generic_level.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "game/level/level.h"

namespace {

// Elements the base level reads itself, or that only mark positions.
bool readByLevel(std::string_view name) {
    static constexpr std::array<std::string_view, 8> kFixed = {
        "frame", "frameLeft", "frameRight", "checkPoints", "viewPoints", "joints", "playerBall", "bossBox"};
    for (std::string_view f : kFixed)
        if (name == f) return true;
    // Prefix match, so "body_12" and "link3" are both caught.
    for (std::string_view prefix : {"body_", "link", "star", "precipice", "decor_"})
        if (name.starts_with(prefix)) return true;
    return false;
}

// Objects that only their own classes can make (enemies and the like).
bool madeByItsClass(std::string_view name) {
    for (std::string_view prefix :
         {"littleBox", "rollBox", "taranBox", "ninja", "bombBox", "alien", "boomBox", "staticBox", "ach"})
        if (name.starts_with(prefix)) return true;
    return false;
}

}  // namespace

void buildNamedElementsGenerically(Level& level) {
    int built = 0;
    for (pugi::xml_node e : level.root.children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string name = e.name();
        if (readByLevel(name) || madeByItsClass(name)) continue;
        // An element with no "geom", no "type" and no children has nothing to build a body from.
        if (!e.attribute("geom") && !e.attribute("type") && !e.first_child()) continue;  // a position only
        // Keeps the first body of a name. It also skips an element named "ground", which getBody
        // answers with the level's own ground.
        if (level.getBody(name)) continue;  // a second element of the same name
        if (Level::isSprite(name))
            level.createSpriteAndBody(name);
        else
            level.createBody(name);
        ++built;
    }
    level.createJoints();
    engine::log("level %02d: %d named elements built without a script", level.number, built);
}

engine::Ptr<Level> createGenericLevel(int n) {
    engine::Ptr<Level> level = Level::create(n);
    // Level::create has already made the numbered bodies, so the look-ups here can see them.
    if (level) buildNamedElementsGenerically(*level);
    return level;
}
