#pragma once
// The desktop's own achievement record. With no game service on a computer, the desktop host keeps the
// achievements earned here in a small text file in the player's data folder, so the game can grant them
// (and the balls some of them earn) as it would with a service. Each is granted once: steps only grow and
// an unlocked achievement stays unlocked.
//
// File: one line per achievement, "<id> <steps> <0|1>"; lines starting with '#' are comments. Written
// whole to a temporary file and renamed over the old one, so a crash never leaves half a record.

#include <map>
#include <string>

namespace shell {

class LocalAchievements {
  public:
    // path empty: kept in memory only.
    explicit LocalAchievements(std::string path = {});

    // Reads the file (a missing one is an empty record; unreadable lines are skipped and logged).
    void load();

    // Each returns true when the achievement became unlocked by this call.
    bool unlock(const std::string& id);
    bool increment(const std::string& id, long long steps);
    bool setSteps(const std::string& id, long long steps);

    bool isUnlocked(const std::string& id) const;
    long long steps(const std::string& id) const;
    int unlockedCount() const;

    // Steps an achievement needs (1 for a plain one); by the game's achievement number found in the id.
    static long long targetFor(const std::string& id);
    // The game's achievement number of an id (0 when it is none of the game's).
    static int numberOf(const std::string& id);

    const std::string& path() const { return path_; }

  private:
    struct Entry {
        long long steps = 0;
        bool unlocked = false;
    };
    bool grow(const std::string& id, long long steps);
    bool save() const;
    std::string path_;
    std::map<std::string, Entry> entries_;
};

}  // namespace shell
