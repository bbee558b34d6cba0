// Atlases, music and sound effects: each atlas loads with its own pixel format and is released by level
// and by volume; sounds are preloaded per volume and boss and unloaded when the volume is left.

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "engine/animation.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/level/numbered.h"

using engine::PixelFormat;

namespace {

const std::vector<std::string> kCommonEffects = {"pl_angel",   "pl_damage",  "pl_jump1",   "pl_jump2",
                                                 "pl_jump3",   "reset",      "star",       "pause",
                                                 "btn_click1", "checkpoint", "box_boom",   "get_achievement",
                                                 "get_medal",  "un_pause",   "need_reset", "new_level"};

// Volumes count from 1, so volume v reads lists[v - 1], and any number outside 1 to 5 gets the
// empty list, which callers loop over without effect. Some names sit in several lists, such as
// "pl_fall" for volumes 1, 3 and 4. Unloading one volume therefore drops a sound another volume
// also needs, and the next volume's preload has to come after that unload.
const std::vector<std::string>& volumeEffects(int v) {
    static const std::vector<std::string> lists[5] = {
        {"pl_drown", "pl_fall", "water_splash", "box_grrr", "box_helmet", "box_drown", "box_fall"},
        {"pl_drown", "water_splash", "ninja_kill", "ninja_punch", "box_drown", "circiular_wood_action",
         "circular_saw_loop", "door_end", "door_slide", "flashlight_blink", "stick_slide"},
        {"pl_fall", "pl_laser", "chain", "chain_broke", "boom", "box_fall", "conveer", "flashlight_blink",
         "laser", "lift_loop", "press", "red_button_light"},
        {"pl_fall", "pl_laser", "box_fall", "flashlight_blink", "alien_ray", "gravity", "laser_off",
         "laser_on", "speed_up", "teleport_in", "teleport_out"},
        {"boom_angry", "key_taken", "bullet_fire_1", "bullet_fire_2", "bullet_fire_3", "boom_boom",
         "door_open"},
    };
    static const std::vector<std::string> none;
    return v >= 1 && v <= 5 ? lists[v - 1] : none;
}

const std::vector<std::string> kBossEffects = {"boss_damage", "boss_grrr", "boss_jump", "boss_jump_boom",
                                               "boss_tired"};
const std::vector<std::string> kBoss5Effects = {"boss5_crash", "boss5_triangle"};

// Indexed by volume minus 1. cleanGameResources reads it without a range check, so it relies on
// levelVolume giving 1 to 5.
const char* const kEnemyAtlas[5] = {"TaranBox", "NinjaBox", "BombBox", "AlienBox", "BoomBox"};

std::string gameMusicFor(int levelNum) {
    const int v = Game::levelVolume(levelNum);
    if (Game::isBossLevel(levelNum)) return Game::soundFile(v == 3 || v == 5 ? "boss3" : "boss");
    return Game::soundFile(numbered("game%d", v));
}

// Completed like every sound name: the file is "menu.aifc.ogg".
const char* kMenuMusic = "menu.aifc";

}  // namespace

std::map<std::string, PixelFormat> Game::defaultAtlasFormats() {
    std::map<std::string, PixelFormat> m;
    auto put = [&](std::initializer_list<const char*> names, PixelFormat f) {
        for (const char* n : names)
            m[n] = f;
    };
    auto range = [&](const char* f, int from, int to, PixelFormat pf) {
        for (int i = from; i <= to; ++i)
            m[numbered(f, i)] = pf;
    };
    put({"Achievements", "AlienBox", "BombBox", "BoomBox", "Level", "MenuButtons", "NinjaBox", "RollBox",
         "TaranBox", "Level_75"},
        PixelFormat::RGBA4444);
    range("Boss_%d", 1, 5, PixelFormat::RGBA4444);
    range("Player_%02d", 1, 8, PixelFormat::RGBA4444);
    range("Level_%02d", 1, 15, PixelFormat::RGBA4444);
    put({"Level_03a", "Level_06a", "Level_07a", "Level_08a"}, PixelFormat::RGBA4444);
    range("Level_%02d", 31, 45, PixelFormat::RGB5A1);
    range("Back_%02d", 1, 4, PixelFormat::RGBA8888);
    put({"LevelGrad", "Menu", "MenuBack", "MenuButtonsGrad", "Select", "Volume_01", "Volume_02", "Volume_02a",
         "Volume_03", "Volume_04", "Volume_05"},
        PixelFormat::RGBA8888);
    range("Level_%02d", 16, 29, PixelFormat::RGBA8888);
    range("Level_%02d", 46, 59, PixelFormat::RGBA8888);  // space's pieces, as their volume's atlas
    range("Level_%02d", 61, 74, PixelFormat::RGBA8888);  // the caves' pieces, as their volume's atlas
    put({"Level_01a", "Level_02a", "Level_03b", "Level_04a", "Level_05a", "Level_06b", "Level_07b",
         "Level_08b"},
        PixelFormat::RGBA8888);
    range("Level_%02da", 9, 14, PixelFormat::RGBA8888);
    put({"Level_01w", "Level_03w", "Level_05w", "Level_06w", "Level_07w", "Level_09w", "Level_17w",
         "Level_18w", "Level_19w", "Level_21w", "Level_28w", "Level_29w"},
        PixelFormat::RGBA8888);
    range("Level_%02dw", 10, 14, PixelFormat::RGBA8888);
    range("Level_%02dw", 23, 26, PixelFormat::RGBA8888);
    return m;
}

// Preloading, playing and unloading an effect all build the file name here, so the three agree on
// it: "star" becomes "star.ogg". Results are cut at 127 characters.
std::string Game::soundFile(const std::string& name) {
    char buf[128];
    snprintf(buf, sizeof buf, "%s.%s", name.c_str(), "ogg");
    return buf;
}

unsigned Game::playEffect(const std::string& name, bool loop) {
    return engine::audio().playEffect(soundFile(name), loop);
}

// The pixel format is a global default on Texture, not an argument of the load, so it has to be
// set before the frames are added. An atlas missing from atlasFormats still loads, at RGBA8888,
// and leaves a log line.
void Game::addGraphics(const std::string& name) {
    auto it = atlasFormats.find(name);
    PixelFormat format = PixelFormat::RGBA8888;
    if (it != atlasFormats.end())
        format = it->second;
    else
        engine::log("addGraphics: \"%s\" has no format of its own; loading as RGBA8888", name.c_str());
    engine::Texture::setDefaultPixelFormat(format);
    engine::FrameCache::instance().addSpriteFramesWithFile(name + ".plist");
    engine::Texture::setCompressedImagesHavePremultipliedAlpha(true);
    // Goes back to a fixed RGBA4444, not to the format set before the call. Code that needs
    // another default has to set it again after addGraphics.
    engine::Texture::setDefaultPixelFormat(PixelFormat::RGBA4444);
}

// The cached texture is the test for whether the atlas is loaded: with none under the .png key,
// nothing is touched. That lets callers pass names that may not exist or were never loaded. The
// .plist and the .png must share the same base name.
void Game::removeGraphics(const std::string& name) {
    const std::string png = name + ".png";
    auto& textures = engine::TextureCache::instance();
    engine::Texture* texture = textures.getTextureForKey(png);
    if (!texture) return;
    engine::FrameCache::instance().removeSpriteFramesFromFile(name + ".plist");
    textures.removeTextureForKey(png);
}

void Game::cleanLevelResources() {
    engine::log("cleaning level %d resources...", levelNumber);
    removeGraphics(numbered("Level_%02d", levelNumber));
    for (char c = 'a'; c <= 'd'; ++c) {
        char buf[32];
        snprintf(buf, sizeof buf, "Level_%02d%c", levelNumber, c);
        removeGraphics(buf);
    }
    removeGraphics(numbered("Level_%02dw", levelNumber));
}

void Game::unloadVolumeEffects(int v) {
    engine::log("we unload vol%d effects", v);
    for (const auto& e : volumeEffects(v))
        engine::audio().unloadEffect(soundFile(e));
}

// The volume comes in as an argument, while preloadBossEffects works it out from levelNumber. Both
// add the second list for volume 5, and a change to one needs the same change in the other.
void Game::unloadBossEffects(int v) {
    engine::log("we unload boss effects");
    for (const auto& e : kBossEffects)
        engine::audio().unloadEffect(soundFile(e));
    if (v == 5)
        for (const auto& e : kBoss5Effects)
            engine::audio().unloadEffect(soundFile(e));
}

void Game::cleanGameResources() {
    engine::log("cleaning game resources...");
    removeGraphics("Level");
    removeGraphics("LevelGrad");
    removeGraphics(numbered("Player_%02d", chrtNum));
    removeGraphics("Achievements");
    removeGraphics("RollBox");

    const int v = levelVolume(levelNumber);
    removeGraphics(kEnemyAtlas[v - 1]);
    unloadVolumeEffects(v);
    if (isBossLevel(levelNumber)) {
        removeGraphics(numbered("Boss_%d", v));
        unloadBossEffects(v);
    }
    removeGraphics(numbered("Back_%02d", v));
    removeGraphics(numbered("Volume_%02d", v));
    if (v == 2) removeGraphics("Volume_02a");
    clearAnimations();
}

// Does nothing without a level. HostCallbacks::unPause also calls this when resuming leaves no
// music playing.
void Game::playGameMusic() {
    if (!level) return;
    engine::audio().playBackgroundMusic(gameMusicFor(levelNumber), true);
}

void Game::preloadGameMusic() {
    // Marks this level only: a restart builds a new level that leaves the running tune alone.
    if (level) level->musicReady = true;
    if (isBossLevel(levelNumber)) engine::audio().stopBackgroundMusic(true);
    engine::audio().preloadBackgroundMusic(gameMusicFor(levelNumber));
}

// These sounds belong to no volume, so neither unloadVolumeEffects nor unloadBossEffects lists
// them.
void Game::preloadEffects() {
    for (const auto& e : kCommonEffects)
        engine::audio().preloadEffect(soundFile(e));
    precreateParticles();
}

// Includes the boss sounds on a boss level, so levelScene calls preloadBossEffects itself only on
// the path that skips this method.
void Game::preloadVolumeEffects() {
    const int v = levelVolume(levelNumber);
    engine::log("we preload vol%d effects", v);
    for (const auto& e : volumeEffects(v))
        engine::audio().preloadEffect(soundFile(e));
    if (isBossLevel(levelNumber)) preloadBossEffects();
}

void Game::preloadBossEffects() {
    engine::log("we preload boss effects");
    for (const auto& e : kBossEffects)
        engine::audio().preloadEffect(soundFile(e));
    if (levelVolume(levelNumber) == 5)
        for (const auto& e : kBoss5Effects)
            engine::audio().preloadEffect(soundFile(e));
}

// Acts only for the scene codes that isMenuScene in the host callbacks also lists. Any other code,
// such as 4 for a level, leaves the music as it is.
void Game::playMenuMusicAgain() {
    switch (sceneCode) {
        case 1:
        case 2:
        case 3:
        case 6:
        case 7:
        case 8:
            engine::audio().playBackgroundMusic(Game::soundFile(kMenuMusic), true);
            break;
        default:
            break;
    }
}

// The created systems are not kept; the calls are made for the textures they load. A file that
// fails is logged and the rest still go through.
void Game::precreateParticles() {
    // Made once at start with full-quality textures, which then stay in the texture cache for the levels.
    const PixelFormat previous = engine::Texture::getDefaultPixelFormat();
    // Must come before the first create, because textures take the default format in force when
    // they load. The saved format is put back at the end, so later loads are unaffected.
    engine::Texture::setDefaultPixelFormat(PixelFormat::RGBA8888);
    for (const char* file :
         {"stars.plist", "bubbles.plist", "beam.plist", "teleportOut.plist", "teleportIn.plist"}) {
        if (!engine::ParticleSystem::create(file))
            engine::log("preloadEffects: particle system \"%s\" not made", file);
    }
    engine::Texture::setDefaultPixelFormat(previous);
}

void Game::clearAnimations() {
    engine::AnimationCache::instance().removeAllAnimations();
}
