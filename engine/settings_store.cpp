/*
 * Holds settings as text in a map, mirrored to an XML file. Getters load the file on first use and
 * parse the text on each call, falling back to the caller's default when the key is absent or the
 * text does not fit the type. Setters turn the value into text and pass it to setRaw, which marks
 * the store dirty and calls flush; flush writes the whole map unless a Batch is open. dirty_ means
 * the map may hold changes the file lacks, and only a successful write or a switch of file clears
 * it.
 */
#include "engine/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

namespace {

std::unique_ptr<SettingsStore>& slot() {
    static std::unique_ptr<SettingsStore> s;
    return s;
}

const char* kRoot = "userDefaultRoot";

// lstat does not follow links, so a dangling link counts as existing and setAside will not take
// its name for a free one.
bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write may take only part of the data: of 100 bytes it may store 60, and the next round then
// sends the 40 from offset 60.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The whole text has to be a number in int range: "12abc" stops at the 'a' and fails, and
// 2147483648 is one too large. Empty text needs its own test because strtol would leave end on the
// terminator and yield 0. out is untouched on failure.
bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (*end != '\0' || std::isnan(v)) return false;
    out = v;
    return true;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    if (!slot()) slot() = std::make_unique<SettingsStore>();
    return *slot();
}

// Destroys the current store without flushing it; references taken from instance(), and a Batch
// built on one, are invalid afterwards.
void SettingsStore::resetInstance() {
    slot() = std::make_unique<SettingsStore>();
}

SettingsStore::SettingsStore() = default;

void SettingsStore::setFile(const std::string& path) {
    file_ = path;
    values_.clear();
    dirty_ = false;
    loaded_ = true;
    load();
}

const std::string& SettingsStore::getFile() {
    ensureLoaded();
    return file_;
}

void SettingsStore::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    // Resolved here and not in the constructor, so Assets is asked only when settings are first
    // needed. The name is appended directly, so the path must end in a slash.
    if (file_.empty()) file_ = Assets::instance().getWritablePath() + "UserDefault.xml";
    load();
}

void SettingsStore::load() {
    values_.clear();
    if (!exists(file_)) return;  // first run: everything at its default
    std::ifstream in(file_, std::ios::binary);
    std::string text;
    if (in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    if (!in || in.bad()) {
        setAside("cannot be read");
        return;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    pugi::xml_node root = doc.child(kRoot);
    if (!res || !root) {
        setAside(res ? "has no settings root" : res.description());
        return;
    }
    for (pugi::xml_node e : root.children("entry")) {
        pugi::xml_attribute key = e.attribute("key");
        pugi::xml_attribute value = e.attribute("value");
        if (!key || !value) continue;
        values_[key.value()] = value.value();
    }
}

// Takes the first free name from .bad-1 to .bad-999, so with .bad-1 present the next bad file
// becomes .bad-2 and the earlier copy survives. dirty_ is left alone, so loading a bad file does
// not by itself write a new one.
void SettingsStore::setAside(const char* why) {
    std::string aside;
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = file_ + ".bad-" + std::to_string(n);
        if (!exists(candidate)) {
            aside = candidate;
            break;
        }
    }
    values_.clear();
    if (!aside.empty() && ::rename(file_.c_str(), aside.c_str()) == 0) {
        log("SettingsStore: \"%s\" is unusable (%s); kept it as \"%s\" and starting from defaults",
            file_.c_str(), why, aside.c_str());
    } else {
        log("SettingsStore: \"%s\" is unusable (%s) and could not be set aside (%s); starting from defaults",
            file_.c_str(), why, std::strerror(errno));
    }
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second == "true" || it->second == "1") return true;
    if (it->second == "false" || it->second == "0") return false;
    return defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    int v;
    if (it == values_.end() || !parseInt(it->second, v)) return defaultValue;
    return v;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    float v;
    if (it == values_.end() || !parseFloat(it->second, v)) return defaultValue;
    return v;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::setBoolForKey(const std::string& key, bool value) {
    return setRaw(key, value ? "true" : "false");
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) {
    return setRaw(key, std::to_string(value));
}

bool SettingsStore::setFloatForKey(const std::string& key, float value) {
    // Nine significant digits bring every float back bit for bit.
    char buf[32];
    snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    return setRaw(key, buf);
}

bool SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    return setRaw(key, value);
}

bool SettingsStore::hasKey(const std::string& key) {
    ensureLoaded();
    return values_.count(key) > 0;
}

bool SettingsStore::removeKey(const std::string& key) {
    ensureLoaded();
    // A missing key changes nothing, yet an earlier failed write is retried here.
    if (values_.erase(key) == 0) return !dirty_ || flush();
    dirty_ = true;
    return flush();
}

bool SettingsStore::setRaw(const std::string& key, const std::string& value) {
    ensureLoaded();
    auto it = values_.find(key);
    // An unchanged value needs no write, but only while the file is up to date: after a failed
    // write, setting the same value again has to retry.
    if (it != values_.end() && it->second == value && !dirty_) return true;
    values_[key] = value;
    dirty_ = true;
    return flush();
}

// Inside a Batch it returns true with the changes still only in memory. When the write fails
// dirty_ stays set, so the next set or flush tries again.
bool SettingsStore::flush() {
    ensureLoaded();
    if (batchDepth_ > 0 || !dirty_) return true;
    if (!write()) return false;
    dirty_ = false;
    return true;
}

bool SettingsStore::write() {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(kRoot);
    for (const auto& [k, v] : values_) {
        pugi::xml_node e = root.append_child("entry");
        e.append_attribute("key") = k.c_str();
        e.append_attribute("value") = v.c_str();
    }
    std::ostringstream ss;
    doc.save(ss, "  ");
    const std::string data = ss.str();

    // Kept in the same folder because rename replaces a file in one step only within one
    // filesystem.
    const std::string tmp = file_ + ".tmp";
    const std::string folder = folderOf(file_);
    auto fail = [&](const char* step, bool removeTmp) {
        int err = errno;
        if (removeTmp) ::unlink(tmp.c_str());
        log("SettingsStore: could not save \"%s\" (%s: %s); the previous file is unchanged", file_.c_str(),
            step, std::strerror(err));
        return false;
    };

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create temp file", false);
    if (!writeAll(fd, data)) {
        ::close(fd);
        return fail("write", true);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("fsync", true);
    }
    if (::close(fd) != 0) return fail("close", true);
    if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("rename", true);
    // The rename is only durable once the folder's entry is on disk too.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (::fsync(dfd) != 0)
            log("SettingsStore: fsync of folder \"%s\" failed: %s", folder.c_str(), std::strerror(errno));
        ::close(dfd);
    }
    return true;
}

// Batches nest by count: two open ones give depth 2, the inner end brings it to 1 and flush skips
// the write, and the outer end reaches 0 and writes once. The store must outlive the batch.
SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) {
    store_.ensureLoaded();
    ++store_.batchDepth_;
}

SettingsStore::Batch::~Batch() {
    commit();
}

bool SettingsStore::Batch::commit() {
    // done_ keeps the count from dropping twice when the destructor runs after an explicit commit.
    if (done_) return !store_.dirty_;
    done_ = true;
    --store_.batchDepth_;
    return store_.flush();
}

}  // namespace engine
