// The road of a player through the game, headless: main menu -> level selection -> level 1 -> pause ->
// restart -> win -> next level, driven by touches and keys as a player would, checking the scene on
// screen at each step and the picture at the end.

#include <fstream>
#include <set>
#include <sstream>
#include <typeinfo>

#include "../engine/gl_test_util.h"
#include "engine/keys.h"
#include "engine/transitions.h"
#include "game/actors/player.h"
#include "game/level/level.h"
#include "game/ui/in_game_menu.h"
#include "menu_fixture.h"
#include "shell/recording.h"

namespace game_test {
namespace {

const std::string kGameGoldenDir = std::string(TUMBO_SOURCE_DIR) + "/tests/game/golden";

// The keys a recorded winning run of a level holds from which frame on (the shell's recordings, read by its
// one reader).
struct Held {
    int frame;
    bool left, right, jump;
};
std::vector<Held> recording(int n, int& frames) {
    char name[64];
    std::snprintf(name, sizeof name, "/recordings/level_%02d.rec", n);
    shell::Recording r;
    std::string error;
    std::vector<Held> out;
    frames = 0;
    if (!shell::Recording::load(std::string(TUMBO_FIXTURE_DIR) + name, r, error)) return out;
    frames = static_cast<int>(r.frameCount);
    bool left = false, right = false, jump = false;
    for (const shell::TimedEvent& e : r.events) {
        const bool down = e.event.kind == shell::InputKind::KeyDown;
        if (e.event.code == engine::kKeyDpadLeft) left = down;
        if (e.event.code == engine::kKeyDpadRight) right = down;
        if (e.event.code == engine::kKeyDpadUp) jump = down;
        out.push_back({static_cast<int>(e.frame), left, right, jump});
    }
    return out;
}

class GamePathTest : public MenuFixture {
  protected:
    // The kinds of scene on screen while waiting for a level (transitions included).
    std::set<std::string> transitionsSeen;
    template <class T>
    bool seen() const {
        return transitionsSeen.count(typeid(T).name()) > 0;
    }
    // The level on screen: its scene runs (no transition) and its loop has started.
    Level* playingLevel() {
        Level* l = game()->level;
        if (!l || engine::Stage::instance().isTransitionRunning() || game()->sceneCode != 4) return nullptr;
        if (!running() || running()->getChildByTag(InGameMenu::kTag) != l->menu) return nullptr;
        return l;
    }
    // Frames until a level other than `previous` is playing, at most `seconds`.
    Level* waitForLevel(float seconds, Level* previous = nullptr) {
        const auto fresh = [&] {
            Level* l = playingLevel();
            return l && l != previous ? l : nullptr;
        };
        for (int i = 0; i < int(seconds * 60) && !fresh(); ++i) {
            engine::Stage::instance().tick(1.0f / 60);
            if (running()) transitionsSeen.insert(typeid(*running()).name());
        }
        return fresh();
    }
    // Holds the movers and taps the jumper as the recorded run holds its keys, one finger each,
    // until the level is won; the frame it was won on, or -1.
    int playToWin(Level* l) {
        int frames = 0;
        const std::vector<Held> run = recording(l->number, frames);
        auto& events = engine::Stage::instance().getEventDispatcher();
        InGameMenu* menu = l->menu;
        const auto at = [](engine::Node* n) {
            const engine::Size s = n->getContentSize();
            return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        };
        bool left = false, right = false, jump = false;
        size_t next = 0;
        int won = -1;
        for (int f = 0; f < frames + 120 && won < 0; ++f) {
            while (next < run.size() && run[next].frame <= f) {
                if (run[next].left != left) {
                    left = run[next].left;
                    left ? events.dispatchTouchBegan(3, at(menu->leftMover()))
                         : events.dispatchTouchEnded(3, at(menu->leftMover()));
                }
                if (run[next].right != right) {
                    right = run[next].right;
                    right ? events.dispatchTouchBegan(1, at(menu->rightMover()))
                          : events.dispatchTouchEnded(1, at(menu->rightMover()));
                }
                if (run[next].jump != jump) {
                    jump = run[next].jump;
                    jump ? events.dispatchTouchBegan(2, at(menu->jumper()))
                         : events.dispatchTouchEnded(2, at(menu->jumper()));
                }
                ++next;
            }
            engine::Stage::instance().tick(1.0f / 60);
            if (l->state == 1) won = f;
        }
        if (left) events.dispatchTouchEnded(3, at(menu->leftMover()));
        if (right) events.dispatchTouchEnded(1, at(menu->rightMover()));
        if (jump) events.dispatchTouchEnded(2, at(menu->jumper()));
        return won;
    }
};

TEST_F(GamePathTest, MainMenuToLevelSelectionToLevelOnePauseRestartWinAndNextLevel) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();

    // Main menu.
    show(MainMenu::scene());
    run(2.0f);
    EXPECT_EQ(game()->sceneCode, 1);
    MainMenu* mainMenu = layer<MainMenu>();
    ASSERT_NE(mainMenu, nullptr);

    // Play -> the level selection of the current volume.
    tap(mainMenu->playItem);
    run(1.3f);
    SelectLevel* selection = layer<SelectLevel>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(game()->sceneCode, 3);
    EXPECT_EQ(game()->gameMode, 0);
    run(1.6f);

    // Level 1 (after the story's opening video).
    auto* first =
        dynamic_cast<engine::MenuItem*>(selection->pages[0]->getChildByTag(SelectLevel::kTagLevel0));
    ASSERT_NE(first, nullptr);
    tap(first);
    Level* level = waitForLevel(5);
    EXPECT_EQ(host.count("Tumbo.playVideo intro.mp4"), 1) << "the story opens before level 1";
    ASSERT_NE(level, nullptr) << "scene code " << game()->sceneCode;
    EXPECT_EQ(level->number, 1);
    EXPECT_EQ(game()->levelNumber, 1);
    ASSERT_NE(level->menu, nullptr);
    EXPECT_EQ(layer<Level>(), level);
    run(1.0f);
    EXPECT_GT(level->frameCount(), 30);

    // Pause with the controller's start button; the level stands still under the pause menu.
    key(engine::kKeyButtonStart);
    EXPECT_TRUE(engine::Stage::instance().isPaused());
    EXPECT_TRUE(level->menu->pauseLayer()->isVisible());
    const long frozen = level->frameCount();
    run(0.5f);
    EXPECT_EQ(level->frameCount(), frozen);

    // Restart by touch: a fresh level 1 comes in through the fade.
    tap(level->menu->restartButton());
    EXPECT_FALSE(engine::Stage::instance().isPaused());
    run(0.1f);
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(running()), nullptr);
    Level* again = waitForLevel(2, level);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, level);
    EXPECT_EQ(again->number, 1);
    EXPECT_EQ(again->state, 0);
    EXPECT_TRUE(again->menu->hudLayer()->isVisible());

    // Win it with the on-screen controls.
    const int won = playToWin(again);
    ASSERT_GE(won, 0) << "level 1 not won; ball at x "
                      << (again->player && again->player->sprite ? again->player->sprite->getPositionX() : 0);
    EXPECT_EQ(game()->currentLevel, 1) << "saved once the next level starts";

    // After the pop-up delay, the next level flips in with the ball carried over.
    transitionsSeen.clear();
    Level* second = waitForLevel(6, again);
    EXPECT_TRUE(seen<engine::TransitionFlipX>());
    ASSERT_NE(second, nullptr) << "scene code " << game()->sceneCode << ", level "
                               << (game()->level ? game()->level->number : 0);
    EXPECT_EQ(second->number, 2);
    EXPECT_EQ(game()->levelNumber, 2);
    EXPECT_EQ(game()->currentLevel, 2);
    EXPECT_EQ(store().getIntegerForKey("currentLevel", 0), 2);
    ASSERT_NE(second->menu, nullptr);
    EXPECT_EQ(layer<InGameMenu>(), second->menu);
    run(0.5f);
    EXPECT_GT(second->frameCount(), 0);

    EXPECT_TRUE(testutil::matchesGolden(gl.render(*running()), "hud_path_level_02", kGameGoldenDir));
}

}  // namespace
}  // namespace game_test
