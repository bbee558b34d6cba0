#include "game/levels/level_scripts.h"

#include <array>

#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/levels/volume_1.h"
#include "game/levels/volume_2.h"
#include "game/levels/volume_3.h"
#include "game/levels/volume_4.h"
#include "game/levels/volume_5.h"

namespace {

using Maker = engine::Ptr<Level> (*)(int n, const std::string& file);

template <typename Script>
engine::Ptr<Level> make(int n, const std::string& file) {
    return engine::make<Script>(n, file);
}

// Index n - 1 is level n; null where the level has no script yet.
constexpr std::array<Maker, 75> kScripts = {
    // volume 1, the forest
    &make<Level_01>,
    &make<Level_02>,
    &make<Level_03>,
    &make<Level_04>,
    &make<Level_05>,
    &make<Level_06>,
    &make<Level_07>,
    &make<Level_08>,
    &make<Level_09>,
    &make<Level_10>,
    &make<Level_11>,
    &make<Level_12>,
    &make<Level_13>,
    &make<Level_14>,
    &make<Level_15>,
    // volume 2, the mountains
    &make<Level_16>,
    &make<Level_17>,
    &make<Level_18>,
    &make<Level_19>,
    &make<Level_20>,
    &make<Level_21>,
    &make<Level_22>,
    &make<Level_23>,
    &make<Level_24>,
    &make<Level_25>,
    &make<Level_26>,
    &make<Level_27>,
    &make<Level_28>,
    &make<Level_29>,
    &make<Level_30>,
    // volume 3, the factory
    &make<Level_31>,
    &make<Level_32>,
    &make<Level_33>,
    &make<Level_34>,
    &make<Level_35>,
    &make<Level_36>,
    &make<Level_37>,
    &make<Level_38>,
    &make<Level_39>,
    &make<Level_40>,
    &make<Level_41>,
    &make<Level_42>,
    &make<Level_43>,
    &make<Level_44>,
    &make<Level_45>,
    // volume 4, space
    &make<Level_46>,
    &make<Level_47>,
    &make<Level_48>,
    &make<Level_49>,
    &make<Level_50>,
    &make<Level_51>,
    &make<Level_52>,
    &make<Level_53>,
    &make<Level_54>,
    &make<Level_55>,
    &make<Level_56>,
    &make<Level_57>,
    &make<Level_58>,
    &make<Level_59>,
    &make<Level_60>,
    // volume 5, the caves
    &make<Level_61>,
    &make<Level_62>,
    &make<Level_63>,
    &make<Level_64>,
    &make<Level_65>,
    &make<Level_66>,
    &make<Level_67>,
    &make<Level_68>,
    &make<Level_69>,
    &make<Level_70>,
    &make<Level_71>,
    &make<Level_72>,
    &make<Level_73>,
    &make<Level_74>,
    &make<Level_75>,
};

Maker scriptOf(int n) {
    return n >= 1 && n <= int(kScripts.size()) ? kScripts[size_t(n - 1)] : nullptr;
}

}  // namespace

bool hasLevelScript(int n) {
    return scriptOf(n) != nullptr;
}

engine::Ptr<Level> createLevelScript(int n, const std::string& file) {
    if (Maker maker = scriptOf(n)) return maker(n, file);
    return file.empty() ? createGenericLevel(n) : createGenericLevelFromFile(file, n);
}

void addAtlases(std::initializer_list<const char*> names) {
    for (const char* name : names)
        Game::sharedGame()->addGraphics(name);
}
