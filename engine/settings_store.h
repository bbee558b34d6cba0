#pragma once
// The persistent key-value store for options and progress: bool, int, float and string by key, kept in a
// small XML file in the writable folder ("UserDefault.xml" by default).
//
// Every set writes the whole file at once, atomically (temp file beside it, fsync, rename, fsync of the
// folder), so a crash or a full disk leaves either the old file or the new one, never half of one. Each
// set returns whether the value is on disk; a failed write is logged and the value stays in memory, and
// the next successful write (or flush) stores it. A Batch defers the writes of several sets into one.
//
// A file that cannot be read or parsed is renamed aside ("UserDefault.xml.bad-1", ...) and the store
// starts from the defaults; nothing in it is lost for good.

#include <map>
#include <memory>
#include <string>

namespace engine {

class SettingsStore {
  public:
    static SettingsStore& instance();
    // A fresh store pointing at the default file (tests set their own with setFile).
    static void resetInstance();

    SettingsStore();

    // Uses this file from now on and reads it (the values held so far are dropped).
    void setFile(const std::string& path);
    // The file in use; the default is resolved on first use.
    const std::string& getFile();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    // Shorter spellings of the same.
    int getIntForKey(const std::string& key, int defaultValue = 0) {
        return getIntegerForKey(key, defaultValue);
    }

    // True when the value is stored on disk (or deferred inside a Batch).
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool setIntForKey(const std::string& key, int value) { return setIntegerForKey(key, value); }

    bool hasKey(const std::string& key);
    bool removeKey(const std::string& key);

    // Writes what is not yet on disk; true when the file holds every value.
    bool flush();
    bool isDirty() const { return dirty_; }

    // Defers writes while it lives; the last one to end writes once. commit() tells whether that worked.
    class Batch {
      public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool commit();

      private:
        SettingsStore& store_;
        bool done_ = false;
    };

  private:
    void ensureLoaded();
    void load();
    void setAside(const char* why);
    bool setRaw(const std::string& key, const std::string& value);
    bool write();

    std::string file_;
    bool loaded_ = false;
    bool dirty_ = false;
    int batchDepth_ = 0;
    std::map<std::string, std::string> values_;
};

}  // namespace engine
