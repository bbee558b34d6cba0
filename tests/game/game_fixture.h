#pragma once
// Every game test starts from a fresh session on a fresh engine: a new stage, empty caches, the settings
// store in a temp folder, a silent recording audio, a fixed clock and a fake host that records requests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/bitmap_font.h"
#include "engine/frame_cache.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "game/app/game.h"
#include "game/host/native_utils.h"

namespace game_test {

// The host as the tests see it: every known host method is there, writes each call down as
// "<name>[ <text>][ <number>]" and answers what the test set (0 by default).
class FakeHost {
  public:
    // A name serves as the registration key, the start of the recorded line and the key into
    // answers, so its spelling must be the same in all three. A method left out of this list gets
    // no handler from install().
    static const std::vector<std::string>& methodNames() {
        static const std::vector<std::string> names = {
            "Tumbo.isGoogleServicesAvailable",
            "Tumbo.saveToCloudStatic",
            "Tumbo.loadFromCloudStatic",
            "Tumbo.isTab4",
            "Tumbo.analyticsSendPlayerAge",
            "Tumbo.playNewEpisodeVideo",
            "Tumbo.playVideo",
            "Tumbo.openURL",
            "NativeUtils.isSignedIn",
            "NativeUtils.gameServicesSignIn",
            "NativeUtils.submitScore",
            "NativeUtils.loadAchievements",
            "NativeUtils.unlockAchievement",
            "NativeUtils.isAchievementUnlocked",
            "NativeUtils.incrementAchievement",
            "NativeUtils.setAchievementSteps",
            "NativeUtils.showAchievements",
            "NativeUtils.showLeaderboard",
            "NativeUtils.rateApp",
            "NativeUtils.isTV",
            "NativeUtils.isOldAndroidVersion",
        };
        return names;
    }

    // The handlers capture this, so the fake must outlive their registration. A request with text
    // "intro.mp4" and number 0 is written down as "Tumbo.playVideo intro.mp4". Empty text and a
    // zero number leave no trace in the line.
    void install() {
        for (const auto& name : methodNames()) {
            NativeUtils::registerHostMethod(name, [this, name](const HostRequest& r) -> int64_t {
                std::string line = name;
                if (!r.text.empty()) line += " " + r.text;
                if (r.number != 0) line += " " + std::to_string(r.number);
                calls.push_back(line);
                // Looked up when the call arrives, so answer() also works after install().
                auto it = answers.find(name);
                return it == answers.end() ? 0 : it->second;
            });
        }
    }
    void answer(const std::string& name, int64_t value) { answers[name] = value; }
    // Matches a whole line, or a prefix that ends at a space. "Tumbo.playVideo" counts
    // "Tumbo.playVideo intro.mp4", but "Tumbo.playVideo intro" does not, because a dot follows it.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : calls)
            if (c == prefix || c.rfind(prefix + " ", 0) == 0) ++n;
        return n;
    }
    bool called(const std::string& prefix) const { return count(prefix) > 0; }

    std::vector<std::string> calls;
    std::map<std::string, int64_t> answers;
};

class FakePlatform : public engine::Platform {
  public:
    std::string getCurrentLanguageCode() const override { return language; }
    std::string getCurrentCountryCode() const override { return country; }
    int getDPI() const override { return dpi; }
    bool hasTouchScreen() const override { return touchScreen; }
    bool isDesktop() const override { return desktop; }
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool playVideo(const std::string& name) override {
        videos.push_back(name);
        return true;
    }
    void quit() override { quitCalled = true; }

    std::string language = "en", country = "US";
    int dpi = 320;
    bool touchScreen = true;
    bool desktop = false;
    std::vector<std::string> opened, videos;
    bool quitCalled = false;
};

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/tumbo-game-XXXXXX";
        const char* made = mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        tempDir = made;

        engine::Stage::resetInstance();
        engine::Assets::resetInstance();
        engine::Assets::instance().setWritablePath(tempDir + "/user");
        engine::Assets::instance().setResourceRoot(tempDir + "/data");
        // These folders are relative to the resource root. The first one is where writeAtlas()
        // puts its files.
        engine::Assets::instance().setSearchPaths({"Graphics/GraphicsMedium", "Fonts/FontsMedium", "Music",
                                                   "Sounds", "Localization", "Particles", "Physics"});
        engine::TextureCache::resetInstance();
        engine::FrameCache::resetInstance();
        engine::AnimationCache::resetInstance();
        // Fonts hold their page textures: a font kept from the last test would keep its pixel format too.
        engine::BitmapFontCache::resetInstance();
        engine::ParticleSystem::clearFileCache();
        // This default is static and outlives the cache resets; a test that lowers it to RGBA4444
        // would otherwise affect the next one.
        engine::Texture::setDefaultPixelFormat(engine::PixelFormat::RGBA8888);

        engine::SettingsStore::resetInstance();
        engine::SettingsStore::instance().setFile(settingsFile());

        auto rec = std::make_unique<engine::RecordingAudio>();
        // Taken before the move, as rec is empty afterwards. The pointer does not own the object
        // and must not be used once TearDown has replaced the audio.
        audio = rec.get();
        engine::setAudio(std::move(rec));
        auto plat = std::make_unique<FakePlatform>();
        platform = plat.get();
        engine::setPlatform(std::move(plat));

        NativeUtils::clearHostMethods();
        host.install();
        // Reads the member at each call, so assigning to now moves the game's clock.
        Game::setTimeSource([this] { return now; });
        // Comes last, so that a new game meets this test's settings, audio, platform, host and
        // clock.
        Game::resetSharedGame();
    }

    void TearDown() override {
        // The game goes first, while the services it was using are still in place.
        Game::resetSharedGame();
        Game::setTimeSource(nullptr);
        NativeUtils::clearHostMethods();
        engine::setAudio(nullptr);
        engine::setPlatform(nullptr);
        engine::SettingsStore::resetInstance();
        engine::TextureCache::resetInstance();
        engine::FrameCache::resetInstance();
        engine::AnimationCache::resetInstance();
        engine::BitmapFontCache::resetInstance();
        engine::Stage::resetInstance();
        engine::Assets::resetInstance();
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }

    Game* game() { return Game::sharedGame(); }
    engine::SettingsStore& store() { return engine::SettingsStore::instance(); }
    std::string settingsFile() const { return tempDir + "/UserDefault.xml"; }
    // What the next launch would read: a new store on the same file.
    void relaunchStore() {
        engine::SettingsStore::resetInstance();
        engine::SettingsStore::instance().setFile(settingsFile());
    }

    // A one-frame atlas "<name>.plist" + "<name>.png" under the graphics search path.
    void writeAtlas(const std::string& name) {
        const std::string folder = tempDir + "/data/Graphics/GraphicsMedium/";
        std::filesystem::create_directories(folder);
        engine::Image image(4, 4);
        for (auto& b : image.getData())
            b = 0xff;
        // A failed ASSERT leaves this helper only; the calling test carries on without the plist.
        ASSERT_TRUE(image.savePng(folder + name + ".png"));
        // The stream is a temporary, closed at the end of this statement, so the plist is complete
        // on disk when the helper returns. For "hero" the frame is called "hero_0001".
        std::ofstream(folder + name + ".plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
               "<key>frames</key><dict><key>"
            << name
            << "_0001</key><dict>"
               "<key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
               "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{4,4}}</string>"
               "<key>sourceSize</key><string>{4,4}</string></dict></dict>\n"
               "<key>metadata</key><dict><key>format</key><integer>2</integer>"
               "<key>textureFileName</key><string>"
            << name << ".png</string><key>size</key><string>{4,4}</string></dict>\n</dict></plist>\n";
    }
    bool atlasLoaded(const std::string& name) {
        // The key is the bare file name, as the plist's textureFileName has it, without the
        // folder.
        return engine::TextureCache::instance().getTextureForKey(name + ".png") != nullptr;
    }

    std::string tempDir;
    engine::RecordingAudio* audio = nullptr;
    FakePlatform* platform = nullptr;
    FakeHost host;
    int64_t now = 1700000000;
};

}  // namespace game_test
