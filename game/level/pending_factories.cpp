// Factories of object kinds that are not built yet: each logs and answers null, so a script that names one
// still builds the rest of its level. A kind that gets built defines its factory in its own file and its
// stub leaves this one.
#include <string>

#include "engine/log.h"
#include "game/level/level.h"

namespace {

template <typename T>
T* notInThisBuild(int level, const char* kind, const std::string& name) {
    engine::log("level %02d: %s \"%s\" not created: that object kind is not part of this build", level, kind,
                name.c_str());
    return nullptr;
}

}  // namespace

AlienBox* Level::createAlienBox(const std::string& name) {
    return notInThisBuild<AlienBox>(number, "AlienBox", name);
}
