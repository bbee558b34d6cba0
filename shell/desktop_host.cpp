/*
 * Fills NativeUtils' registry with one handler per method name, each taking a HostRequest and
 * returning an int64_t. Nearly all of them are built from two local lambdas, one answering 0
 * silently and one logging a fixed line before answering 0. The link handler is the only one that
 * can answer anything but 0: it passes the request's text to openLinkKey and reports whether the
 * opener was started.
 */
#include "shell/desktop_host.h"

#include "engine/log.h"
#include "game/host/native_utils.h"

namespace shell {

void registerDesktopHostMethods(Spawner spawner) {
    auto no = [](const HostRequest&) -> int64_t { return 0; };
    // A factory: each call returns a new handler that keeps only the pointer to its line, not a
    // copy. The text must therefore outlive the registry, which the string literals used below do.
    auto logged = [](const char* line) {
        return [line](const HostRequest& r) -> int64_t {
            // The request's text is added in brackets when there is one, so a line "not sent" with
            // the text "abc" is logged as "not sent (abc)".
            if (r.text.empty())
                engine::log("%s", line);
            else
                engine::log("%s (%s)", line, r.text.c_str());
            return 0;
        };
    };

    // Device queries: a desktop.
    NativeUtils::registerHostMethod("NativeUtils.isTV", no);
    NativeUtils::registerHostMethod("Tumbo.isTab4", no);
    NativeUtils::registerHostMethod("NativeUtils.isOldAndroidVersion", no);

    // Game service: none here. The core gates every request on isSignedIn, which stays false.
    NativeUtils::registerHostMethod("Tumbo.isGoogleServicesAvailable", no);
    NativeUtils::registerHostMethod("NativeUtils.isSignedIn", no);
    NativeUtils::registerHostMethod("NativeUtils.gameServicesSignIn",
                                    logged("desktop: no game service; staying signed out"));
    NativeUtils::registerHostMethod("NativeUtils.loadAchievements",
                                    logged("desktop: no game service; no achievements to load"));
    NativeUtils::registerHostMethod("NativeUtils.isAchievementUnlocked", no);
    // All four names get the same reply, so they differ in the log only by the text of their
    // request.
    for (const char* m : {"NativeUtils.unlockAchievement", "NativeUtils.incrementAchievement",
                          "NativeUtils.setAchievementSteps", "NativeUtils.submitScore"})
        NativeUtils::registerHostMethod(m, logged("desktop: no game service; not sent"));
    NativeUtils::registerHostMethod("NativeUtils.showAchievements",
                                    logged("desktop: no game service; no achievements screen"));
    NativeUtils::registerHostMethod("NativeUtils.showLeaderboard",
                                    logged("desktop: no game service; no leaderboard screen"));

    // Cloud: the progress stays in the local settings store.
    NativeUtils::registerHostMethod("Tumbo.saveToCloudStatic",
                                    logged("desktop: no cloud save; progress stays in the local store"));
    NativeUtils::registerHostMethod("Tumbo.loadFromCloudStatic",
                                    logged("desktop: no cloud save; nothing to load"));

    NativeUtils::registerHostMethod("NativeUtils.rateApp", logged("desktop: no store page to rate on"));
    NativeUtils::registerHostMethod("Tumbo.analyticsSendPlayerAge",
                                    logged("desktop: no analytics; age not sent"));

    // Videos: no player; the core goes on at once, so the video is over as soon as it is asked for.
    NativeUtils::registerHostMethod("Tumbo.playNewEpisodeVideo", [](const HostRequest& r) -> int64_t {
        // The cast gives %lld exactly the type it expects, whatever integer type number has.
        engine::log("desktop: no video player; episode %lld video finished at once",
                    static_cast<long long>(r.number));
        return 0;
    });
    NativeUtils::registerHostMethod("Tumbo.playVideo", [](const HostRequest& r) -> int64_t {
        engine::log("desktop: no video player; \"%s\" finished at once", r.text.c_str());
        return 0;
    });

    // The spawner is captured by value because the handler runs long after this function has
    // returned.
    NativeUtils::registerHostMethod("Tumbo.openURL", [spawner](const HostRequest& r) -> int64_t {
        return openLinkKey(r.text, spawner) ? 1 : 0;
    });
}

}  // namespace shell
