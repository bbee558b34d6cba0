#include "shell/desktop_host.h"

#include <memory>

#include "engine/actions.h"
#include "engine/assets.h"
#include "engine/color_layer.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"

namespace shell {

namespace {

std::unique_ptr<LocalAchievements>& record() {
    static std::unique_ptr<LocalAchievements> r;
    return r;
}

constexpr int kNoticeTag = 0x7e57;  // one message at a time on a scene
constexpr int kNoticeZ = 20000;     // over the dialogs
constexpr float kNoticeSeconds = 3.0f;

}  // namespace

LocalAchievements* desktopAchievements() {
    return record().get();
}

void showNotice(const std::string& text) {
    engine::log("notice: %s", text.c_str());
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    if (!scene) return;
    if (engine::Node* old = scene->getChildByTag(kNoticeTag)) old->removeFromParent();
    const engine::Size win = engine::Stage::instance().getWinSize();
    auto label = engine::Label::createWithTTF(text, "Default", 30, engine::Size(0.8f * win.width, 0),
                                              engine::TextHAlignment::Center);
    const engine::Size ls = label->getContentSize();
    auto plate = engine::ColorLayer::create(engine::Color4B{0, 0, 0, 200}, ls.width + 40, ls.height + 24);
    plate->setPosition((win.width - ls.width - 40) / 2, 0.08f * win.height);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition((ls.width + 40) / 2, (ls.height + 24) / 2);
    plate->addChild(label);
    plate->setTag(kNoticeTag);
    // The text stays fully opaque over the see-through plate, and fades with it.
    label->runAction(
        engine::Sequence::create(engine::DelayTime::create(kNoticeSeconds), engine::FadeOut::create(0.5f)));
    plate->runAction(engine::Sequence::create(engine::DelayTime::create(kNoticeSeconds),
                                              engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
    scene->addChild(plate, kNoticeZ);
}

void registerDesktopHostMethods(Spawner spawner, std::string achievementsFile) {
    auto no = [](const HostRequest&) -> int64_t { return 0; };
    auto yes = [](const HostRequest&) -> int64_t { return 1; };
    auto logged = [](const char* line) {
        return [line](const HostRequest& r) -> int64_t {
            if (r.text.empty())
                engine::log("%s", line);
            else
                engine::log("%s (%s)", line, r.text.c_str());
            return 0;
        };
    };

    if (achievementsFile.empty()) {
        const std::string dir = engine::Assets::instance().getWritablePath();
        if (!dir.empty()) achievementsFile = dir + (dir.back() == '/' ? "" : "/") + "achievements.txt";
    }
    record() = std::make_unique<LocalAchievements>(achievementsFile);
    record()->load();

    // Device queries: a desktop.
    NativeUtils::registerHostMethod("NativeUtils.isTV", no);
    NativeUtils::registerHostMethod("Tumbo.isTab4", no);
    NativeUtils::registerHostMethod("NativeUtils.isOldAndroidVersion", no);

    // Achievements: the local record is the service, always signed in. No cloud behind it, so the
    // game-services availability (which the cloud save asks) stays false.
    NativeUtils::registerHostMethod("Tumbo.isGoogleServicesAvailable", no);
    NativeUtils::registerHostMethod("NativeUtils.isSignedIn", yes);
    NativeUtils::registerHostMethod("NativeUtils.gameServicesSignIn",
                                    logged("desktop: achievements are kept on this computer"));
    NativeUtils::registerHostMethod("NativeUtils.loadAchievements", [](const HostRequest&) -> int64_t {
        record()->load();
        return 0;
    });
    NativeUtils::registerHostMethod("NativeUtils.isAchievementUnlocked", [](const HostRequest& r) -> int64_t {
        return record()->isUnlocked(r.text) ? 1 : 0;
    });
    NativeUtils::registerHostMethod("NativeUtils.unlockAchievement", [](const HostRequest& r) -> int64_t {
        return record()->unlock(r.text) ? 1 : 0;
    });
    NativeUtils::registerHostMethod("NativeUtils.incrementAchievement", [](const HostRequest& r) -> int64_t {
        return record()->increment(r.text, r.number) ? 1 : 0;
    });
    NativeUtils::registerHostMethod("NativeUtils.setAchievementSteps", [](const HostRequest& r) -> int64_t {
        return record()->setSteps(r.text, r.number) ? 1 : 0;
    });
    NativeUtils::registerHostMethod("NativeUtils.showAchievements", [](const HostRequest&) -> int64_t {
        const std::string count =
            std::to_string(record()->unlockedCount()) + " / " + std::to_string(Game::kAchievementCount);
        showNotice(localizedFormat("ACHIEVEMENTS_EARNED", count));
        return 0;
    });
    NativeUtils::registerHostMethod("NativeUtils.submitScore",
                                    logged("desktop: no leaderboard service; score kept in the progress"));
    NativeUtils::registerHostMethod("NativeUtils.showLeaderboard", [](const HostRequest&) -> int64_t {
        showNotice(localizedFormat("TIME_SCORE_LOCAL", std::to_string(Game::sharedGame()->totalTimeScore())));
        return 0;
    });

    // Cloud: the progress stays in the local settings store.
    NativeUtils::registerHostMethod("Tumbo.saveToCloudStatic",
                                    logged("desktop: no cloud save; progress stays in the local store"));
    NativeUtils::registerHostMethod("Tumbo.loadFromCloudStatic",
                                    logged("desktop: no cloud save; nothing to load"));

    NativeUtils::registerHostMethod("NativeUtils.rateApp", [](const HostRequest&) -> int64_t {
        engine::log("desktop: no store page to rate on");
        showNotice(localizedString("THANKS_FOR_RATING"));
        return 0;
    });
    NativeUtils::registerHostMethod("Tumbo.analyticsSendPlayerAge",
                                    logged("desktop: no analytics; age not sent"));

    // Videos: no player; the core goes on at once, so the video is over as soon as it is asked for.
    NativeUtils::registerHostMethod("Tumbo.playNewEpisodeVideo", [](const HostRequest& r) -> int64_t {
        engine::log("desktop: no video player; episode %lld video finished at once",
                    static_cast<long long>(r.number));
        return 0;
    });
    NativeUtils::registerHostMethod("Tumbo.playVideo", [](const HostRequest& r) -> int64_t {
        engine::log("desktop: no video player; \"%s\" finished at once", r.text.c_str());
        return 0;
    });

    NativeUtils::registerHostMethod("Tumbo.openURL", [spawner](const HostRequest& r) -> int64_t {
        if (openLinkKey(r.text, spawner)) return 1;
        // Never silence: the player hears why nothing opened.
        showNotice(localizedString("LINK_NOT_OPENED"));
        return 0;
    });
}

}  // namespace shell
