#include <set>

#include "game/level/level.h"
#include "game_fixture.h"

namespace {

using engine::PixelFormat;
using game_test::GameFixture;

class ResourcesTest : public GameFixture {
  protected:
    // Returns nothing because ASSERT_TRUE needs a void function. A failed assertion leaves this
    // helper alone: the names after it are not loaded, and the calling test goes on, marked as
    // failed.
    void load(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            writeAtlas(n);
            game()->addGraphics(n);
            ASSERT_TRUE(atlasLoaded(n)) << n;
        }
    }
    // Returned by value, so each call gives the set as it is at that moment. Call it again after a
    // clean rather than keeping an earlier result.
    std::set<std::string> preloaded() const { return audio->preloadedEffects(); }
};

TEST_F(ResourcesTest, AtlasesLoadInTheirOwnFormat) {
    const std::pair<const char*, PixelFormat> cases[] = {
        {"Level_31", PixelFormat::RGB5A1},
        {"Back_02", PixelFormat::RGBA8888},
        {"NinjaBox", PixelFormat::RGBA4444},
        {"Level_50", PixelFormat::RGBA8888},  // not in the table: full quality, logged
    };
    // The default pixel format is global state, so it is checked after each load. NinjaBox's own
    // format equals that default; the other three differ from it, and so show that an atlas's
    // format does not stay behind for the next texture.
    for (auto [name, format] : cases) {
        writeAtlas(name);
        game()->addGraphics(name);
        // Textures are keyed by file name with the extension, frames by atlas name and number:
        // Level_31.png and Level_31_0001.
        engine::Texture* t = engine::TextureCache::instance().getTextureForKey(std::string(name) + ".png");
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->getPixelFormat(), format) << name;
        EXPECT_NE(engine::FrameCache::instance().findSpriteFrame(std::string(name) + "_0001"), nullptr)
            << name;
        // What is made next without an atlas of its own is 16-bit.
        EXPECT_EQ(engine::Texture::getDefaultPixelFormat(), PixelFormat::RGBA4444) << name;
    }
}

TEST_F(ResourcesTest, RemovingAnAtlasThatIsNotLoadedDoesNothing) {
    load({"Level"});
    writeAtlas("RollBox");  // on disk but never loaded
    // Capturing starts after the loading, so the empty log below speaks for the two removals
    // alone.
    engine::LogCapture log;
    game()->removeGraphics("RollBox");
    game()->removeGraphics("Nothing");
    EXPECT_TRUE(atlasLoaded("Level"));
    // Still one texture: the call for RollBox did not load the file from disk in order to remove
    // it.
    EXPECT_EQ(engine::TextureCache::instance().size(), 1u);
    EXPECT_TRUE(log.lines().empty());
    // Removing a loaded atlas takes its frames out of the frame cache along with the texture.
    game()->removeGraphics("Level");
    EXPECT_FALSE(atlasLoaded("Level"));
    EXPECT_EQ(engine::FrameCache::instance().findSpriteFrame("Level_0001"), nullptr);
}

TEST_F(ResourcesTest, LevelChangeReleasesOnlyThatLevelsAtlases) {
    load({"Level_20", "Level_20a", "Level_20d", "Level_20w", "Level_21", "Level_02", "Level"});
    game()->levelNumber = 20;
    engine::LogCapture log;
    game()->cleanLevelResources();
    EXPECT_TRUE(log.contains("cleaning level 20 resources..."));
    for (const char* gone : {"Level_20", "Level_20a", "Level_20d", "Level_20w"})
        EXPECT_FALSE(atlasLoaded(gone)) << gone;
    // Near misses of 20: the next number, the same digits swapped, and the bare name that the
    // others begin with.
    for (const char* kept : {"Level_21", "Level_02", "Level"})
        EXPECT_TRUE(atlasLoaded(kept)) << kept;
}

TEST_F(ResourcesTest, LeavingAVolumeTwoLevelReleasesTheVolume) {
    load({"Level", "LevelGrad", "Player_03", "Achievements", "RollBox", "NinjaBox", "Back_02", "Volume_02",
          "Volume_02a", "TaranBox", "Volume_01", "Menu"});
    Game& g = *game();
    // The ball's atlas goes by chrtNum, so 3 makes Player_03 the one to release.
    g.chrtNum = 3;
    // Level 17 belongs to volume 2 and is no boss level, hence the volume 2 message and no boss
    // message below.
    g.levelNumber = 17;
    g.preloadVolumeEffects();
    EXPECT_TRUE(preloaded().count("ninja_kill.ogg"));
    // Put into the cache by hand, to show that cleaning empties the animations too and not just
    // atlases and sounds.
    engine::AnimationCache::instance().addAnimation(engine::Animation::create(), "walk");

    engine::LogCapture log;
    g.cleanGameResources();
    EXPECT_TRUE(log.contains("cleaning game resources..."));
    EXPECT_TRUE(log.contains("we unload vol2 effects"));
    EXPECT_FALSE(log.contains("we unload boss effects"));
    for (const char* gone : {"Level", "LevelGrad", "Player_03", "Achievements", "RollBox", "NinjaBox",
                             "Back_02", "Volume_02", "Volume_02a"})
        EXPECT_FALSE(atlasLoaded(gone)) << gone;
    // Other volumes' and the menus' atlases stay.
    for (const char* kept : {"TaranBox", "Volume_01", "Menu"})
        EXPECT_TRUE(atlasLoaded(kept)) << kept;
    EXPECT_TRUE(preloaded().empty());
    EXPECT_EQ(engine::AnimationCache::instance().getAnimation("walk"), nullptr);
}

TEST_F(ResourcesTest, BossLevelsLoadAndReleaseTheBossSounds) {
    struct Case {
        int level;
        const char* music;
        bool boss5;
    };
    const Case cases[] = {{15, "boss.ogg", false},
                          {30, "boss.ogg", false},
                          {45, "boss3.ogg", false},
                          {60, "boss.ogg", false},
                          {75, "boss3.ogg", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Game& g = *game();
        g.levelNumber = c.level;
        audio->clearCalls();
        engine::LogCapture log;
        g.preloadGameMusic();
        g.preloadVolumeEffects();
        // The level music of the volume is dropped before the boss music comes in.
        ASSERT_GE(audio->calls().size(), 2u);
        EXPECT_EQ(audio->calls()[0], "stopBackgroundMusic release");
        EXPECT_EQ(audio->calls()[1], std::string("preloadBackgroundMusic ") + c.music);
        EXPECT_TRUE(log.contains("we preload boss effects"));
        EXPECT_TRUE(preloaded().count("boss_tired.ogg"));
        EXPECT_EQ(preloaded().count("boss5_crash.ogg") == 1, c.boss5);

        g.cleanGameResources();
        EXPECT_TRUE(log.contains("we unload boss effects"));
        EXPECT_TRUE(preloaded().empty());
    }
}

TEST_F(ResourcesTest, VolumeEffectListsAndMusic) {
    // None of these levels is a multiple of 15, so no line about a boss may appear in the log.
    const std::pair<int, const char*> cases[] = {{1, "box_helmet.ogg"},
                                                 {16, "stick_slide.ogg"},
                                                 {40, "conveer.ogg"},
                                                 {50, "teleport_in.ogg"},
                                                 {70, "key_taken.ogg"}};
    for (auto [level, effect] : cases) {
        Game& g = *game();
        g.levelNumber = level;
        audio->clearCalls();
        engine::LogCapture log;
        g.preloadGameMusic();
        g.preloadVolumeEffects();
        // The volume comes from the game's own mapping. The log and music checks therefore show
        // that the parts agree with levelVolume, while the effect names in the table tie each
        // level to its list independently.
        const int v = Game::levelVolume(level);
        EXPECT_TRUE(log.contains("we preload vol" + std::to_string(v) + " effects")) << level;
        EXPECT_FALSE(log.contains("boss")) << level;
        EXPECT_TRUE(preloaded().count(effect)) << level;
        // Level music continues across the levels of a volume: nothing is stopped.
        EXPECT_EQ(audio->count("stopBackgroundMusic"), 0) << level;
        // For volume 3 this is game3.ogg.
        EXPECT_EQ(audio->musicPreloaded(), "game" + std::to_string(v) + ".ogg") << level;
        g.cleanGameResources();
        EXPECT_TRUE(preloaded().empty()) << level;
    }
}

TEST_F(ResourcesTest, MusicFollowsTheScene) {
    Game& g = *game();
    g.levelNumber = 31;
    g.playGameMusic();  // no level yet
    EXPECT_FALSE(audio->called("playBackgroundMusic"));

    // A level to mark ready for its music; built from no file, since only that flag is touched here.
    engine::Ptr<Level> standIn = Level::createFromFile(tempDir + "/no_level.xml", 1);
    g.level = standIn.get();
    g.playGameMusic();
    EXPECT_EQ(audio->currentMusic(), "game3.ogg");
    EXPECT_TRUE(audio->isMusicLooping());
    g.levelNumber = 30;
    g.playGameMusic();
    EXPECT_EQ(audio->currentMusic(), "boss.ogg");
    g.level = nullptr;

    audio->clearCalls();
    for (int code = 0; code <= 8; ++code) {
        g.sceneCode = code;
        g.playMenuMusicAgain();
    }
    // Main menu, options, level selection, progress, credits, skins: not loading, a level or a video.
    EXPECT_EQ(audio->count("playBackgroundMusic menu.aifc.ogg loop"), 6);
}

TEST_F(ResourcesTest, CommonEffectsAtStart) {
    engine::LogCapture log;
    game()->preloadEffects();
    // The size catches an effect added or dropped, and the names below are samples of the list.
    EXPECT_EQ(preloaded().size(), 16u);
    for (const char* e : {"pl_angel.ogg", "pl_jump3.ogg", "btn_click1.ogg", "get_medal.ogg", "new_level.ogg"})
        EXPECT_TRUE(preloaded().count(e)) << e;
    // Without particle files in this test's data each one is reported, and nothing breaks.
    EXPECT_TRUE(log.contains("teleportIn.plist"));
    // Unlike an atlas load, which leaves RGBA4444 as the default, this routine ends with full
    // quality.
    EXPECT_EQ(engine::Texture::getDefaultPixelFormat(), PixelFormat::RGBA8888);
}

}  // namespace

namespace {

// The names the game asks for must be the names the asset tool makes.
TEST_F(ResourcesTest, EveryNamedAtlasAndSoundIsInTheGeneratedData) {
    engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
    auto& assets = engine::Assets::instance();
    for (const auto& [name, format] : Game::defaultAtlasFormats()) {
        EXPECT_TRUE(assets.isFileExist(name + ".plist")) << name;
        EXPECT_TRUE(assets.isFileExist(name + ".png")) << name;
    }
    Game& g = *game();
    g.preloadEffects();
    std::set<std::string> music;
    // A level to mark ready for its music; built from no file, since only that flag is touched here.
    engine::Ptr<Level> standIn = Level::createFromFile(tempDir + "/no_level.xml", 1);
    g.level = standIn.get();
    for (int n = 1; n <= 75; ++n) {
        g.levelNumber = n;
        g.preloadVolumeEffects();
        g.preloadGameMusic();
        music.insert(audio->musicPreloaded());
    }
    g.level = nullptr;
    g.sceneCode = 1;
    g.playMenuMusicAgain();
    music.insert(audio->currentMusic());
    EXPECT_EQ(music.size(), 8u);  // five volumes, two boss themes, the menu
    for (const auto& m : music)
        EXPECT_TRUE(assets.isFileExist(m)) << m;
    for (const auto& e : audio->preloadedEffects())
        EXPECT_TRUE(assets.isFileExist(e)) << e;
    for (const char* p :
         {"stars.plist", "bubbles.plist", "beam.plist", "teleportOut.plist", "teleportIn.plist"})
        EXPECT_TRUE(assets.isFileExist(p)) << p;
}

}  // namespace
