// Focus navigation for TV boxes and game controllers. One menu item at a time has the focus; the pad
// moves it over the tag grid every scene lays its items on (scene x 1000 + row x 100 + column; level
// buttons 3000 + 5 x row + column), and the confirm buttons activate it. In a running level the pad
// steers the ball instead and the start button pauses.
//
// Items are looked up by tag on every use, never kept: scenes come and go under the focus.

#include <initializer_list>
#include <vector>

#include "engine/keys.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/stage.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/ui/alert_layer.h"
#include "game/ui/in_game_menu.h"
#include "game/ui/select_level.h"

namespace {

constexpr int kDialogType = 11;
constexpr int kDialogGreen = focus::kDialogGreen;
constexpr int kDialogClose = focus::kDialogClose;
constexpr int kRatingDialog = dialog::kRating;
constexpr int kAgeDialog = dialog::kAge;
constexpr int kVideoScene = scene::kStoryVideo;
constexpr int kLevelScene = scene::kLevel;
constexpr int kSelectionScene = scene::kLevelSelection;
constexpr int kSoundToggle = InGameMenu::kSoundTag;
constexpr int kExtraLevel = 3777;  // counts as a level button
constexpr float kSafeDelay = 0.1f;

bool isLevelButton(int tag) {
    return tag >= SelectLevel::kTagLevel0 && tag < SelectLevel::kTagLevel0 + Game::kLevelsPerVolume;
}
// Searched only on the page shown: every page has the same tags.
bool isPageTag(int tag) {
    return (tag >= 3000 && tag <= 3099) || tag == kExtraLevel;
}

// Depth-first, so the first match in child order wins where a tag repeats. A node that has the tag
// but is no menu item does not end the search, which goes on into its children and then its
// siblings. The starting node itself is not tested.
engine::MenuItem* findItem(int tag, engine::Node* node) {
    if (!node) return nullptr;
    for (const auto& c : node->getChildren()) {
        if (c->getTag() == tag)
            if (auto* item = dynamic_cast<engine::MenuItem*>(c.get())) return item;
        if (engine::MenuItem* found = findItem(tag, c.get())) return found;
    }
    return nullptr;
}

// Walks the whole tree because one tag can exist on several pages, and focusTag alone does not
// tell which of them is lit.
void unfocusAll(engine::Node* node) {
    if (!node) return;
    if (auto* item = dynamic_cast<engine::MenuItem*>(node); item && item->isInFocus()) item->unfocused();
    for (const auto& c : node->getChildren())
        unfocusAll(c.get());
}

// The dialog open on the running scene, if any (one at a time).
AlertLayer* openDialog() {
    Game* game = Game::sharedGame();
    for (int kind = 1; kind <= 16; ++kind)
        if (AlertLayer* a = game->getAlert(kind)) return a;
    return nullptr;
}

// Null when the running scene has no level selection; callers then go on with the ordinary
// scene-wide path.
SelectLevel* shownSelection() {
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    return scene ? dynamic_cast<SelectLevel*>(scene->getChildByTag(SelectLevel::kLayerTag)) : nullptr;
}

// The level selection's button of a level (the last one past the last level).
int levelButtonOf(int level) {
    if (level > Game::kLevelCount) return SelectLevel::kTagLevel0 + Game::kLevelsPerVolume - 1;
    if (level < 1) level = 1;
    // Only the place within the volume counts, so the first level of every volume gives the first
    // button. With fifteen levels to a volume, level 17 would give 3001.
    return SelectLevel::kTagLevel0 + (level - 1) % Game::kLevelsPerVolume;
}

int skinsItemOf(int ball) {
    // Indexed by ball number less one: ball 3 gives 8203. A number outside 1 to 8 falls back to
    // the first item.
    static constexpr int kItems[] = {8102, 8103, 8203, 8202, 8104, 8105, 8204, 8205};
    return ball >= 1 && ball <= 8 ? kItems[ball - 1] : kItems[0];
}

enum class Pad { Up, Down, Left, Right };

// Where a pad key sends the focus: the targets in order of preference (the first with an enabled item
// wins), or an activation of the item in focus instead.
struct Step {
    std::vector<int> targets;
    // When this is set, keyPressed does not look at the targets.
    bool activate = false;
    bool later = false;     // activate a tenth of a second later
    bool stepBack = false;  // the language goes backwards
};

Step to(std::initializer_list<int> targets) {
    Step s;
    s.targets = targets;
    return s;
}
// Neither targets nor activation, so the key press leaves the focus where it is.
Step nowhere() {
    return Step{};
}
Step activation(bool later = false, bool stepBack = false) {
    Step s;
    s.activate = true;
    s.later = later;
    s.stepBack = stepBack;
    return s;
}

Step levelButtonStep(int tag, Pad pad) {
    // Tag 3007 is row 1, column 2: up leads to 3002 and down to 3012. Row 2 is treated as the last
    // one.
    const int i = tag - SelectLevel::kTagLevel0, row = i / 5, col = i % 5;
    constexpr int kLeft = SelectLevel::kTagLeft, kRight = SelectLevel::kTagRight;
    constexpr int kReturn = SelectLevel::kTagReturn, kCup = SelectLevel::kTagCup;
    switch (pad) {
        case Pad::Up:
            return row == 0 ? nowhere() : to({tag - 5});
        case Pad::Down:
            // Only the two outer columns lead on from the bottom row; from the three between them,
            // down does nothing.
            if (row == 2) return col == 0 ? to({kReturn}) : col == 4 ? to({kCup}) : nowhere();
            // If the level button below is disabled, the press goes on to the button beneath the
            // grid instead of being lost.
            if (col == 0) return to({tag + 5, kReturn});
            if (col == 4) return to({tag + 5, kCup});
            return to({tag + 5});
        case Pad::Left:
            // Sideways moves have fallbacks too: left from 3007 tries 3006, then kLeft, then
            // kReturn. The bottom row leaves out the page button and goes straight to kReturn.
            if (col == 0) return row == 2 ? to({kReturn}) : to({kLeft, kReturn});
            return row == 2 ? to({tag - 1, kReturn}) : to({tag - 1, kLeft, kReturn});
        case Pad::Right:
            if (col == 4) return row == 2 ? to({kCup}) : to({kRight, kCup});
            return row == 2 ? to({tag + 1, kCup}) : to({tag + 1, kRight, kCup});
    }
    return nowhere();
}

// Handles the exceptions to the tag grid first; otherwise a row is 100 and a column is 1. The
// resulting tag need not exist: setFocus refuses one without an enabled item, so a press towards
// an empty place changes nothing.
Step padStep(const Game& game, int tag, Pad pad) {
    if (isLevelButton(tag)) return levelButtonStep(tag, pad);
    const int currentButton = levelButtonOf(game.currentLevel);
    switch (pad) {
        case Pad::Up:
            switch (tag) {
                case 1202:
                case 1203:
                    return to({1102});
                case 1304:
                    return to({1203});
                case 2702:
                    return to({2601});
                case 8201:
                    return to({8202});
                case 8206:
                    return to({8205});
                case 3201:
                    return to({3101});
                case 3101:
                case 3102:
                case kExtraLevel:
                    return nowhere();
                case 9201:
                    return to({9102});
            }
            return to({tag - 100});
        case Pad::Down:
            switch (tag) {
                case 1102:
                    return to({1203});
                case 1201:
                case 1203:
                    // Off TV the break leads to the ordinary step, from 1201 to 1301 and from 1203
                    // to 1303.
                    if (game.isTV) return to({1302});
                    break;
                case 8202:
                    return to({8201});
                case 8205:
                    return to({8206});
                case kExtraLevel:
                    return to({3201});
            }
            return to({tag + 100});
        case Pad::Left:
            switch (tag) {
                case 2401:
                    // Left acts on this item instead of moving away, with the backward flag and a
                    // delay. Right activates it at once and without the flag.
                    return activation(true, true);
                case 2101:
                case 2201:
                case 2301:
                case 6201:
                    // Left and right both activate these items, so the pad leaves them only with
                    // up or down.
                    return activation();
                case 2501:
                case 2601:
                    return to({2701});
                case 2702:
                    return to({2601});
                case 6101:
                case 6301:
                case 6401:
                    return to({6501});
                case 1102:
                    return to({1203});
                case 3102:
                    // Enters the grid at its right-hand column, trying the second row before the
                    // first. If both buttons are disabled it tries the current level's button,
                    // then the extra level, and last the button on the opposite side.
                    return to({3009, 3004, currentButton, kExtraLevel, 3101});
                case 3202:
                    return to({3014, 3009, 3004, currentButton, 3201});
            }
            return to({tag - 1});
        case Pad::Right:
            switch (tag) {
                case 2101:
                case 2201:
                case 2301:
                case 2401:
                case 6201:
                    return activation();
                case 2501:
                case 2601:
                    return to({2702});
                case 2701:
                    return to({2601, 2501});
                case 6501:
                    return to({6401});
                case 1203:
                    return to({1102});
                case 3101:
                    // The mirror of left from 3102: the grid is entered at column 0, and the
                    // opposite side button is the last resort.
                    return to({3005, 3000, kExtraLevel, 3102});
                case 3201:
                    return to({3010, 3005, 3000, kExtraLevel, 3202});
                case kExtraLevel:
                    return to({3102, 3202});
            }
            return to({tag + 1});
    }
    return nowhere();
}

}  // namespace

// ---------- keys ----------

void Game::keyPressed(int code, bool navigate) {
    auto& stage = engine::Stage::instance();
    if (!stage.getRunningScene() || sceneTransitionInProgress()) return;

    if (sceneCode == kLevelScene) {
        // The HUD of the scene on screen (the session's level pointer may not be set by every builder).
        auto* hud = dynamic_cast<InGameMenu*>(stage.getRunningScene()->getChildByTag(InGameMenu::kTag));
        if (!hud && level) hud = level->menu;
        if (code == engine::kKeyButtonStart) {
            if (hud) hud->backKey();
            return;
        }
        if (!hud || !hud->pauseLayer()->isVisible()) {
            switch (code) {
                case engine::kKeyDpadLeft:
                    leftKeyDown = true;
                    break;
                case engine::kKeyDpadRight:
                    rightKeyDown = true;
                    break;
                case engine::kKeyDpadUp:
                case engine::kKeyDpadCenter:
                case engine::kKeyButtonA:
                    jumpKeyDown = true;
                    break;
                default:
                    break;
            }
            // A controller steers now: the touch controls step aside until the next touch.
            if (!focusMode && hud) hud->updateController(true);
            focusMode = true;
            return;
        }
    }
    if (!navigate) return;

    // The first press only shows where the focus is.
    if (focusTag == 0) {
        if (AlertLayer* dialog = openDialog()) {
            // In touch mode the rating and age dialogs keep their confirm button hidden until touched;
            // a controller alone must be able to answer them.
            if (dialog->kind == kRatingDialog || dialog->kind == kAgeDialog) dialog->showInvisibleButtons();
            setFocus(kDialogGreen);
            return;
        }
        switch (sceneCode) {
            case 1:
                setFocus(1202);
                break;
            case 2:
                setFocus(2101);
                break;
            case kSelectionScene:
                setFocus(SelectLevel::kTagReturn);
                break;
            case kLevelScene:
                setFocus(InGameMenu::kResumeTag);
                break;
            case 6:
                setFocus(6101);
                break;
            case 7:
                setFocus(7101);
                break;
            case 8:
                setFocus(8102);
                break;
            default:
                break;
        }
        return;
    }

    Pad pad;
    switch (code) {
        case engine::kKeyDpadUp:
            pad = Pad::Up;
            break;
        case engine::kKeyDpadDown:
            pad = Pad::Down;
            break;
        case engine::kKeyDpadLeft:
            pad = Pad::Left;
            break;
        case engine::kKeyDpadRight:
            pad = Pad::Right;
            break;
        case engine::kKeyDpadCenter:
        case engine::kKeyButtonA:
            if (sceneCode == kVideoScene) return;
            if (focusTag == kSoundToggle) {
                activateFocus();
                return;
            }
            // The scheduler stands still while the game is paused; the item acts once it runs again.
            if (stage.isPaused()) stage.resume();
            activateFocusSafe();
            return;
        default:
            return;
    }

    // Left and right on the rating dialog's buttons choose the stars; on the age dialog's confirm, the age.
    if (pad == Pad::Left || pad == Pad::Right) {
        const int delta = pad == Pad::Left ? -1 : 1;
        AlertLayer* dialog = openDialog();
        if (dialog && dialog->kind == kRatingDialog &&
            (focusTag == kDialogClose || focusTag == kDialogGreen)) {
            engine::log(delta < 0 ? "mood--" : "mood++");
            dialog->changeRateStar(delta);
            return;
        }
        if (dialog && dialog->kind == kAgeDialog && focusTag == kDialogGreen) {
            engine::log(delta < 0 ? "age--" : "age++");
            // The dialog applies it on its next frame.
            dialog->pendingAgeStep = delta;
            return;
        }
    }

    const Step step = padStep(*this, focusTag, pad);
    if (step.activate) {
        if (step.stepBack) languageStepBack = true;
        if (step.later)
            activateFocusSafe();
        else
            activateFocus();
        return;
    }
    for (int target : step.targets)
        if (setFocus(target)) return;
}

// Has none of the scene checks of keyPressed, so a key let go during a scene change or behind the
// pause layer does not stay held.
void Game::keyReleased(int code) {
    switch (code) {
        case engine::kKeyDpadLeft:
            leftKeyDown = false;
            break;
        case engine::kKeyDpadRight:
            rightKeyDown = false;
            break;
        case engine::kKeyDpadUp:
        case engine::kKeyDpadCenter:
        case engine::kKeyButtonA:
            jumpKeyDown = false;
            break;
        default:
            break;
    }
}

// ---------- the focus ----------

bool Game::setFocus(int tag) {
    engine::log("focus %d -> %d", focusTag, tag);
    engine::MenuItem* item = getMenuItemFromCurrentSceneByTag(tag);
    // Refuses before anything is changed, which lets the caller try one target after another
    // without losing the present focus.
    if (!item || !item->isEnabled()) return false;
    // Whatever was in focus goes dark, wherever it was (another page of the level selection too).
    unfocusAll(engine::Stage::instance().getRunningScene());
    item->focused();
    focusTag = tag;
    return true;
}

// Zero is the state without a focus: the next navigation press picks a starting item, and off TV
// defaultFocus does nothing.
void Game::resetFocus() {
    unfocusAll(engine::Stage::instance().getRunningScene());
    focusTag = 0;
}

void Game::activateFocus() {
    engine::log("Activate focus = %d", focusTag);
    engine::MenuItem* item = getMenuItemFromCurrentSceneByTag(focusTag);
    // The item may have gone since the focus was set, above all after the delay in
    // activateFocusSafe; then nothing happens.
    if (!item) return;
    // The level selection ignores controller choices in its first second.
    if (sceneCode == kSelectionScene) {
        if (SelectLevel* selection = shownSelection()) {
            if (isLevelButton(focusTag)) {
                // Tags start at 3000 and levels at 1, hence 2999. Button 3004 is level 5 on page
                // 0, and each further page adds a whole volume.
                selection->goLevelCtrl(focusTag - 2999 + kLevelsPerVolume * selection->activeVol());
                return;
            }
            if (focusTag == SelectLevel::kTagReturn) {
                selection->goMainMenuCtrl();
                return;
            }
        }
    }
    item->activate();
}

// The tag is read when the timer fires, not now, so what acts is the item in focus at that moment.
void Game::activateFocusSafe() {
    engine::Stage::instance().getScheduler().scheduleOnce(
        this, "activateFocus", [this](float) { activateFocus(); }, kSafeDelay);
}

// Accepts any kind of node, where findItem goes on until it meets a menu item.
engine::Node* Game::getChildByTagRecursive(int tag, engine::Node* node) {
    if (!node) return nullptr;
    for (const auto& c : node->getChildren()) {
        if (c->getTag() == tag) return c.get();
        if (engine::Node* found = getChildByTagRecursive(tag, c.get())) return found;
    }
    return nullptr;
}

engine::MenuItem* Game::getMenuItemFromCurrentSceneByTag(int tag) {
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    if (!scene) return nullptr;
    if (isPageTag(tag)) {
        if (SelectLevel* selection = shownSelection()) {
            const int page = selection->activeVol();
            // A page index out of range gives null and not a search of the whole scene, which
            // could return the same tag from another page.
            return page >= 0 && page < SelectLevel::kPages ? findItem(tag, selection->pages[page]) : nullptr;
        }
    }
    return findItem(tag, scene);
}

// Lights the starting item for a scene code or for kDialogType. Unlike setFocus, it stores the tag
// even if no item is found and does not ask whether the item is enabled.
void Game::defaultFocus(int type, engine::Node* node) {
    // Touch players see no focus until they press a key.
    if (focusTag == 0 && !isTV) return;
    // Whole division keeps the thousands: 2601 gives 2, and no focus gives 0.
    const int from = focusTag / 1000;  // the scene the focus was left in
    int tag = focusTag;
    if (type == kDialogType) {
        tag = kDialogGreen;
    } else if (type != from || focusTag > 9000) {
        // Reached on coming from another scene or from a tag above 9000. Otherwise the old tag is
        // kept and lit again in the node passed in.
        switch (type) {
            case 1:
                // Back from scene 2 the focus starts on 1302, from scene 8 on 1201. Any other
                // origin, including a TV with no focus yet, leaves the choice between 1202 and
                // 1203 to gameMode.
                tag = from == 2 ? 1302 : from == 8 ? 1201 : gameMode == 0 ? 1202 : 1203;
                break;
            case 2:
                tag = from == 6 ? 2501 : from == 7 ? 2601 : 2101;
                break;
            case kSelectionScene:
                // After a level, its own button gets the focus; otherwise mode 0 picks the current
                // level and other modes the first button.
                if (from == kLevelScene)
                    tag = levelButtonOf(levelNumber);
                else if (gameMode == 0)
                    tag = levelButtonOf(currentLevel);
                else
                    tag = SelectLevel::kTagLevel0;
                break;
            case kLevelScene:
                tag = InGameMenu::kResumeTag;
                break;
            case 6:
                tag = 6101;
                break;
            case 7:
                tag = 7101;
                break;
            case 8:
                tag = skinsItemOf(chrtNum);
                break;
            default:
                break;
        }
    }
    engine::log("default focus = %d", tag);
    focusTag = tag;
    // The level selection passes the page shown; its other buttons sit beside the pages.
    engine::MenuItem* item = findItem(tag, node);
    if (!item && node && !isPageTag(tag)) {
        // Climbs to the top of the tree to reach items beside the node. Page tags are kept out
        // above, because the wider search could light the same tag on a hidden page.
        engine::Node* root = node;
        while (root->getParent())
            root = root->getParent();
        item = findItem(tag, root);
    }
    if (item) item->focused();
}
