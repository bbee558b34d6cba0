// What sharing one FreeType face per font file saves when the main menu comes up: every font atlas the
// menu makes (one per font list and size) either shares its files' faces (the game's way) or opens faces
// of its own (setSharedFaces(false)). Both run alternately in the same loop, from no atlas held, so each
// side opens its faces and reads its files afresh every time.
// BM_MainMenuAtlases times making those atlases alone; BM_SessionAtlases the same for every atlas a short
// session holds (the cache keeps atlases once made: loading screen, main menu, level select, a level);
// BM_MainMenuCold times the whole menu coming up (scene made, first frame drawn) with its fonts cold.
// `shared_over_unshared` is the figure to watch; `faces_shared` / `faces_unshared` are the faces each side
// opened per menu. Argument: the language (0 English, 1 Chinese, 14 Arabic).

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets.h"
#include "engine/egl_context.h"
#include "engine/font_atlas.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/app/app_delegate.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/ui/loading.h"
#include "game/ui/main_menu.h"
#include "game/ui/select_level.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
using bench::median;
using bench::timed;

// An answered age keeps the age dialog off the menu.
struct Setup : bench::HeadlessGame {
    Setup()
        : HeadlessGame("tumbo-font-bench", [] {
              engine::SettingsStore::instance().setBoolForKey("Tumbo_player_age_selected", true);
          }) {}
};

void language(int n) {
    Game* game = Game::sharedGame();
    game->currentLanguage = n;
    game->applyLanguageFonts();
    purgeLocalizedStrings();
}

// The main menu shown and drawn once.
void showMenu() {
    engine::Stage::instance().replaceScene(MainMenu::scene());
    engine::Stage::instance().tick(kDt);
    glFinish();
}

// A short session's screens: the loading screen, the main menu, the first volume's level select and
// level 1 with its in-game menu, each shown and drawn for a few frames.
void showSession() {
    auto& stage = engine::Stage::instance();
    auto frames = [&](engine::Ptr<engine::Scene> s) {
        stage.replaceScene(std::move(s));
        for (int i = 0; i < 5; ++i)
            stage.tick(kDt);
        glFinish();
    };
    frames(Loading::scene());
    frames(MainMenu::scene());
    frames(SelectLevel::scene(1));
    frames(Game::sharedGame()->levelScene(1));
    Game::sharedGame()->exitLevel();
}

// The menu left for an empty scene and every atlas let go, so the next menu starts with no face open.
void leaveMenu() {
    engine::Stage::instance().replaceScene(engine::make<engine::Scene>());
    engine::Stage::instance().tick(kDt);
    engine::FontAtlasCache::instance().removeUnused();
}

// Bytes the allocator has handed out and not had back.
size_t heapInUse() {
    return mallinfo2().uordblks;
}

struct Sides {
    std::vector<double> shared, unshared;
    size_t facesShared = 0, facesUnshared = 0;
    size_t heldShared = 0, heldUnshared = 0;  // heap the made atlases held, where a side measures it

    // Runs both sides, their order swapped every other round.
    template <class F>
    void round(int k, F&& f) {
        for (int side = 0; side < 2; ++side) {
            const bool share = (side + k) % 2 == 0;
            engine::FontAtlas::setSharedFaces(share);
            const size_t opened = engine::FontAtlas::faceStats().opened;
            const double t = f(share);
            (share ? shared : unshared).push_back(t);
            (share ? facesShared : facesUnshared) = engine::FontAtlas::faceStats().opened - opened;
        }
        engine::FontAtlas::setSharedFaces(true);
    }
    void report(benchmark::State& state) const {
        const double s = median(shared), u = median(unshared);
        state.counters["shared_ms"] = s * 1e3;
        state.counters["unshared_ms"] = u * 1e3;
        state.counters["shared_over_unshared"] = u > 0 ? s / u : 0;
        state.counters["faces_shared"] = double(facesShared);
        state.counters["faces_unshared"] = double(facesUnshared);
        if (heldShared || heldUnshared) {
            state.counters["held_kb_shared"] = double(heldShared) / 1024;
            state.counters["held_kb_unshared"] = double(heldUnshared) / 1024;
        }
    }
};

// Makes the atlases the screens shown by `show` made, shared and unshared by turns.
void atlasesOf(benchmark::State& state, void (*show)()) {
    static Setup setup;
    if (!setup.ok) {
        state.SkipWithError("no headless GL");
        return;
    }
    language(int(state.range(0)));
    auto& cache = engine::FontAtlasCache::instance();
    show();
    const std::vector<std::pair<std::string, float>> made = cache.held();
    leaveMenu();
    if (made.empty() || engine::FontAtlas::faceStats().open != 0) {
        state.SkipWithError("no atlas was made, or something else keeps a face open");
        return;
    }
    Sides sides;
    int k = 0;
    for (auto _ : state) {
        sides.round(k++, [&](bool share) {
            std::vector<engine::Ptr<engine::FontAtlas>> atlases;
            atlases.reserve(made.size());
            const size_t heap = heapInUse();
            const double t = timed([&] {
                for (const auto& [font, size] : made)
                    atlases.push_back(cache.get(font, size));
            });
            const size_t held = heapInUse() - heap;
            (share ? sides.heldShared : sides.heldUnshared) = held;
            atlases.clear();
            cache.removeUnused();
            return t;
        });
    }
    sides.report(state);
    state.counters["atlases"] = double(made.size());
    language(0);
}

void BM_MainMenuAtlases(benchmark::State& state) {
    atlasesOf(state, showMenu);
}
BENCHMARK(BM_MainMenuAtlases)->Arg(0)->Arg(1)->Arg(14)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_SessionAtlases(benchmark::State& state) {
    atlasesOf(state, showSession);
}
BENCHMARK(BM_SessionAtlases)->Arg(0)->Arg(1)->Arg(14)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_MainMenuCold(benchmark::State& state) {
    static Setup setup;
    if (!setup.ok) {
        state.SkipWithError("no headless GL");
        return;
    }
    language(int(state.range(0)));
    showMenu();  // pictures and sounds decoded once, outside the measure
    leaveMenu();
    Sides sides;
    int k = 0;
    for (auto _ : state) {
        sides.round(k++, [](bool) {
            const double t = timed(showMenu);
            leaveMenu();
            return t;
        });
    }
    sides.report(state);
    language(0);
}
BENCHMARK(BM_MainMenuCold)->Arg(0)->Arg(1)->Arg(14)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
