#pragma once
// The persistent key-value store for options and progress: bool, int, float and string by key, kept in a
// small XML file in the writable folder ("settings.xml" by default, root element "settings"). A store left
// by older builds as "UserDefault.xml" is read once, written under the new name and removed.
//
// Every set writes the whole file at once, atomically (a fresh temp file beside it, fsync, rename, fsync of
// the folder), so a crash or a full disk leaves either the old file or the new one, never half of one. Each
// set returns whether the value is on disk; a failed write is logged once (until a write works again) and the
// value stays in memory, and the next successful write (or flush) stores it. A Batch defers the writes of
// several sets into one.
//
// A damaged file (cut off by a full disk, a stray byte) is renamed aside ("settings.xml.bad-N", N always
// new, the few newest kept) and every entry that is still whole in it is kept and written to a clean file.
// A file that is not a store at all, is not a regular file, or is larger than kMaxFileBytes is set aside the
// same way and the store starts from the defaults. Keys and values that are not plain XML text (control
// characters, invalid UTF-8) are written hex-encoded, so every file written is well-formed.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
  public:
    // Far above any real store (a few kB); a bigger file is refused rather than read and rewritten.
    static constexpr size_t kMaxFileBytes = 1 << 20;
    // Aside files kept; older ones are removed when a new one is made.
    static constexpr int kKeptAsideFiles = 5;

    static SettingsStore& instance();
    // A fresh store pointing at the default file (tests set their own with setFile).
    static void resetInstance();

    SettingsStore();

    // Uses this file from now on and reads it (the values held so far are dropped). When the file does not
    // exist and oldPath does, oldPath is read instead and moved to path.
    void setFile(const std::string& path, const std::string& oldPath = "");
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

    // The file format on its own, for the reader's fuzz target and tests.
    enum class ReadResult {
        Whole,     // the whole file parsed
        Damaged,   // it did not; values holds the entries that were still whole
        NotAStore  // no settings root at all; values is empty
    };
    static ReadResult parse(std::string_view text, std::map<std::string, std::string>& values,
                            std::string* why = nullptr);
    static std::string serialize(const std::map<std::string, std::string>& values);

  private:
    void ensureLoaded();
    void load();
    bool readFile(const std::string& path, bool legacy);
    bool setAside(const std::string& path, const std::string& why);
    bool setRaw(const std::string& key, const std::string& value);
    bool write();
    void removeStaleTempFiles();

    std::string file_;
    std::string oldFile_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool failing_ = false;  // the last write failed (and said so)
    int batchDepth_ = 0;
    std::map<std::string, std::string> values_;
};

}  // namespace engine
