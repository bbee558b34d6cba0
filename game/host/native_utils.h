#pragma once
// The core's only way to the host shell's services (game service, cloud save, store page, device
// queries, videos, links). Each request calls one named host method through a registry; the host shell
// registers the methods it has. A method nobody registered answers false to a yes/no question and does
// nothing otherwise, so a host without a service simply leaves it out.
//
// Method names are "<HostClass>.<method>", e.g. "Tumbo.isTab4", "NativeUtils.isSignedIn":
//   Tumbo:       isGoogleServicesAvailable, saveToCloudStatic, loadFromCloudStatic, isTab4,
//                analyticsSendPlayerAge, playNewEpisodeVideo (number), playVideo (text), openURL (text)
//   NativeUtils: isSignedIn, gameServicesSignIn, submitScore (text id, number score), loadAchievements,
//                unlockAchievement (text id), isAchievementUnlocked (text id), incrementAchievement and
//                setAchievementSteps (text id, number), showAchievements, showLeaderboard (text id),
//                rateApp, isTV, isOldAndroidVersion

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a request passes: at most one text and one number.
struct HostRequest {
    std::string text;
    int64_t number = 0;
};

// A host method. The answer of a yes/no question is "not zero"; other requests may answer anything.
using HostMethod = std::function<int64_t(const HostRequest&)>;

class NativeUtils {
  public:
    // --- registry (the host shell at start-up; tests register fakes) ---
    static void registerHostMethod(const std::string& name, HostMethod method);
    static void unregisterHostMethod(const std::string& name);
    static bool hasHostMethod(const std::string& name);
    static void clearHostMethods();
    // Calls a host method; false/0 when none is registered (logged once per name).
    static int64_t callHost(const std::string& name, const HostRequest& request = {});
    static bool askHost(const std::string& name, const HostRequest& request = {}) {
        return callHost(name, request) != 0;
    }

    // --- game service ---
    static bool isAvailable();
    static bool isSignedIn();
    static void signIn();
    // Sent only when signed in.
    static void submitScore(const std::string& leaderboardId, int64_t score);
    static void loadAchievements();
    // n is the achievement number 1..80; others are ignored. Sent only when signed in.
    static void unlockAchievement(int n);
    static bool isAchievementUnlocked(int n);
    // Nothing is sent when k is 0.
    static void incrementAchievement(int n, int k);
    static void setAchievementSteps(int n, int k);
    static void showAchievements();
    static void showLeaderboard(const std::string& leaderboardId);

    // --- cloud save (answered by the host callbacks) ---
    static void saveToCloud();
    static void loadFromCloud();

    // --- store, device, analytics, videos, links ---
    static void rateApp();
    static bool isTV();
    static bool isTab4();
    static bool isOldAndroidVersion();
    static void analyticsSendPlayerAge();
    // Volume 2..5; others are ignored.
    static void playNewEpisodeVideo(int volume);
    // Only the game's own videos ("intro.mp4", "ending.mp4"); the game goes on at once.
    static void playVideo(const std::string& name);
    // Only the link keys the game knows (knownLinkKeys()); the host maps a key to its page. Any other
    // text is refused and logged, so no outside text ever reaches the host's opener.
    static void openURL(const std::string& linkKey);
    static const std::vector<std::string>& knownLinkKeys();

  private:
    static const char* achievementId(int n);
};
