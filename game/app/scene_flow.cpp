// The part of the session that moves the player between scenes around the levels: building a level's scene
// by number, restarting it, going on to the next level (with the ball carried over) or back to the level
// selection after a boss, and leaving a level.

#include <algorithm>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/transitions.h"
#include "game/actors/player.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/native_utils.h"
#include "game/level/background.h"
#include "game/level/generic_level.h"
#include "game/level/level.h"
#include "game/level/level_hud.h"
#include "game/levels/level_scripts.h"
#include "game/ui/in_game_menu.h"

namespace {

// Each entry may stay empty. levelScene then builds a generic level, the standard Background or
// the InGameMenu, and nextLevel plays on without a level selection.
struct Factories {
    Game::LevelFactory level;
    Game::LevelLayerFactory background;
    Game::LevelLayerFactory menu;
    Game::VolumeSceneFactory levelSelection;
};

// The static is made on the first call, so a factory can be registered even during static
// initialisation.
Factories& factories() {
    static Factories f;
    return f;
}

constexpr float kSceneChange = 0.5f;

}  // namespace

void Game::setLevelFactory(LevelFactory f) {
    factories().level = std::move(f);
}
void Game::setBackgroundFactory(LevelLayerFactory f) {
    factories().background = std::move(f);
}
void Game::setLevelMenuFactory(LevelLayerFactory f) {
    factories().menu = std::move(f);
}
void Game::setLevelSelectionFactory(VolumeSceneFactory f) {
    factories().levelSelection = std::move(f);
}

engine::Ptr<engine::Scene> Game::levelScene(int n) {
    if (n < 1 || n > kLevelCount) {
        engine::log("levelScene: no level %d; level %d instead", n, std::clamp(n, 1, kLevelCount));
        n = std::clamp(n, 1, kLevelCount);
    }
    scaleToGame();
    leftKeyDown = rightKeyDown = jumpKeyDown = false;
    levelNumber = n;
    // Decoded on worker threads while the level is read and built.
    prefetchLevelPictures(n);

    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    engine::Ptr<Level> built;
    if (factories().level) built = factories().level(n);
    if (!built) {
        // A level file given from outside is built with no script, restarts too; otherwise the level's
        // script.
        if (!levelFileOverride.empty())
            built = createGenericLevelFromFile(levelFileOverride, n);
        else
            built = createLevelScript(n);
    }
    level = built.get();
    built->inScene = true;

    if (checkPoint == 0) {
        levelJumps = levelStars = levelKills = 0;
        levelTime = 0;
        levelBlast = 0;
    }

    if (built->vol != 5) {
        // The parallax picture behind every level of volumes 1 to 4, unless someone registered another.
        engine::Ptr<engine::Node> back =
            factories().background ? factories().background(built.get()) : Background::create(built.get());
        if (back) scene->addChild(back);
    }
    scene->addChild(built);
    if (factories().menu) {
        if (engine::Ptr<engine::Node> menu = factories().menu(built.get())) scene->addChild(menu);
    } else {
        scene->addChild(InGameMenu::create(built.get()));  // the HUD and pause menu of every level
    }

    if (sceneCode != scene::kLevel) {
        preloadGameMusic();
        preloadVolumeEffects();
    } else if (built->isBoss) {
        preloadGameMusic();
        preloadBossEffects();
    }
    return scene;
}

// Rebuilds the current level without releasing its atlases, so they can be used again. levelScene
// runs before the fade starts, so level already means the new one while the old scene is still
// visible.
void Game::replaceLevel() {
    engine::Stage::instance().replaceScene(
        engine::TransitionFade::create(kSceneChange, levelScene(levelNumber), engine::Color3B(0, 0, 0)));
}

// Session state is settled before the rebuild, because levelScene reads checkPoint to decide
// whether the counters start again.
void Game::resetLevel() {
    takeLifeForRestart();
    if (gameMode == 1) resetLevelInfo();
    replaceLevel();
}

// Halts the level and its direct children before their atlases are released, so they do not go on
// running without them. The scene itself stays; the caller replaces it.
void Game::exitLevel() {
    if (level) {
        level->unscheduleUpdate();
        level->unscheduleAllCallbacks();
        level->stopAllActions();
        for (const auto& child : level->getChildren())
            child->stopAllActions();
    }
    resetLevelInfo();
    cleanLevelResources();
}

// The level's own atlases go first, then those of the volume. Both steps read levelNumber, so it
// must not change before this returns.
void Game::exitGame() {
    exitLevel();
    cleanGameResources();
    engine::audio().stopBackgroundMusic(true);
    engine::audio().stopAllEffects();
    NativeUtils::loadAchievements();
}

void Game::sendPlayerDieEvent() {
    engine::log("player died in level %02d", levelNumber);
}

void Game::advancePastWonLevel() {
    ++levelNumber;
    currentLevel = std::max(currentLevel, levelNumber);
    save();
}

void Game::nextLevel() {
    // What the ball takes along from the level being left.
    struct Carry {
        bool has = false, hasBody = false;
        float screenY = 0, angle = 0, angular = 0, health = 30;
        b2Vec2 velocity{0, 0};
    } carry;
    int v = levelVolume(levelNumber);
    bool boss = isBossLevel(levelNumber);
    if (level) {
        v = level->vol;
        boss = level->isBoss;
        if (Player* ball = level->player) {
            carry.has = true;
            carry.health = ball->health;
            if (ball->sprite) carry.screenY = ball->sprite->getPositionY() + level->getPositionY();
            if (ball->body) {
                carry.hasBody = true;
                carry.angle = ball->body->GetAngle();
                carry.velocity = ball->body->GetLinearVelocity();
                carry.angular = ball->body->GetAngularVelocity();
            }
        }
    }
    auto& stage = engine::Stage::instance();

    if (boss) {
        exitGame();
        advancePastWonLevel();
        if (engine::Scene* running = stage.getRunningScene()) running->removeAllChildren();
        if (gameMode == 0) {
            sceneCode = scene::kStoryVideo;
            videoNumber = v + 10;
            engine::platform().playVideo("ending.mp4");
        }
        engine::Ptr<engine::Scene> next;
        if (factories().levelSelection) next = factories().levelSelection(v);
        if (!next) {
            // Without a level selection the game goes on with the next volume's first level.
            engine::log("nextLevel: no level selection; playing level %d",
                        std::min(levelNumber, kLevelCount));
            next = levelScene(std::min(levelNumber, kLevelCount));
        }
        stage.replaceScene(engine::TransitionFade::create(kSceneChange, next, engine::Color3B(0, 0, 0)));
        return;
    }

    exitLevel();
    advancePastWonLevel();
    engine::Ptr<engine::Scene> scene = levelScene(levelNumber);
    if (v == 5)
        stage.replaceScene(engine::TransitionFlipY::create(kSceneChange, scene));
    else
        stage.replaceScene(engine::TransitionFlipX::create(kSceneChange, scene));

    Level* fresh = level;
    if (!fresh) return;
    if (gameMode == 0 && !fresh->isBoss && carry.has && fresh->player) {
        Player* ball = fresh->player;
        if (fresh->vol <= 3 && ball->body) {
            b2Body* body = ball->body;
            const float x = (fresh->bounds.minX() + 48) / PTM_RATIO;
            const float sameHeight = (carry.screenY - fresh->getPositionY()) / PTM_RATIO;
            const float y = std::max(body->GetPosition().y, sameHeight);
            body->SetTransform(b2Vec2(x, y), carry.angle);
            if (body->GetType() != b2_staticBody && carry.hasBody) {
                body->SetLinearVelocity(carry.velocity);
                body->SetAngularVelocity(carry.angular);
                if (carry.velocity.LengthSquared() > 0 || carry.angular != 0) body->SetAwake(true);
            }
        }
        ball->health = carry.health;
        fresh->startHealth = carry.health;
    }
    fresh->updatePhysicsAndObjects(1.0f / 60.0f);
    if (fresh->hud) fresh->hud->updateHearts(false);
}
