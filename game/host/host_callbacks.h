#pragma once
// The entry points the host shell calls into the core. Each works on the Game session and returns at
// once; the host delivers them on the game-loop thread. The host binds them to its own method names
// (the activity "Tumbo", "NativeUtils", "ControllerView", "StoryVideo", "BaseGameActivity"/"GameHelper").

class HostCallbacks {
  public:
    // --- Tumbo ---
    static void pause();
    static void unPause();
    static void loadGameInfo();
    // Rebuilds, 0.5 s later, a main menu, level selection, progress or skins scene on screen.
    static void onGoogleSignChanged();
    static bool isCloud();
    static void turnCloudOff();
    // Cloud merge: each takes the value only when it is valid and greater than the session's.
    static void saveCurrentLevelToLocal(int level);
    static void saveLevelMedalToLocal(int level, int medal);
    static void saveTimeLevelMedalToLocal(int level, int medal);
    static int totalMedals();
    static void refillLifes();
    static void checkProgressAchievements();
    static bool adsON() { return false; }
    static bool launchAdAllowed();
    static void resetAfterLevelAdsCount();
    static int playerAge();
    static bool pureVersion() { return false; }
    static void disableTransitionPause() {}
    static void exitApp();

    // --- NativeUtils ---
    static void updateMyBalls();

    // --- BaseGameActivity, GameHelper ---
    static bool googlePlayDisabled() { return false; }

    // --- ControllerView ---
    // A controller key; navigate lets it move the menus' focus (a running level is steered either way).
    static void keyPressed(int code, bool navigate);
    static void keyReleased(int code);

    // --- StoryVideo ---
    static int videoEpisode();
    static bool isMusic();
    static void onOver();
};
