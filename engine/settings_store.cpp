#include "engine/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

namespace {

std::unique_ptr<SettingsStore>& slot() {
    static std::unique_ptr<SettingsStore> s;
    return s;
}

const char* kRoot = "settings";
// The root older builds wrote; still read so their stores carry over.
const char* kOldRoot = "userDefaultRoot";
const char* kFileName = "settings.xml";
const char* kOldFileName = "UserDefault.xml";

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

std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// True when s can stand in an XML 1.0 attribute as it is: valid UTF-8 without the control characters XML
// forbids (tab, line feed and carriage return are allowed; the writer escapes them).
bool isPlainText(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        i += len;
    }
    return true;
}

std::string toHex(std::string_view s) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

bool fromHex(std::string_view s, std::string& out) {
    if (s.size() % 2) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// One text field of an entry: the plain attribute, or its hex-encoded twin for text XML cannot hold.
bool entryField(const pugi::xml_node& e, const char* name, std::string& out) {
    if (pugi::xml_attribute a = e.attribute(name)) {
        out = a.value();
        return true;
    }
    const std::string hexName = std::string(name) + "-hex";
    if (pugi::xml_attribute a = e.attribute(hexName.c_str())) return fromHex(a.value(), out);
    return false;
}

void setField(pugi::xml_node& e, const char* name, const std::string& text) {
    if (isPlainText(text)) {
        e.append_attribute(name) = text.c_str();
    } else {
        const std::string hexName = std::string(name) + "-hex";
        e.append_attribute(hexName.c_str()) = toHex(text).c_str();
    }
}

// The aside files of path ("path.bad-N"), by N.
std::vector<long> asideNumbers(const std::string& path) {
    std::vector<long> out;
    const std::string prefix = baseOf(path) + ".bad-";
    DIR* d = ::opendir(folderOf(path).c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
        out.push_back(std::atol(digits.c_str()));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// rename() that never replaces what is at to (errno EEXIST then).
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link fails on an existing name, then the old name goes.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str());
    if (errno == EEXIST) return -1;
    if (exists(to)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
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

void SettingsStore::setFile(const std::string& path, const std::string& oldPath) {
    file_ = path;
    oldFile_ = oldPath;
    values_.clear();
    dirty_ = false;
    failing_ = false;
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
    if (file_.empty()) {
        const std::string folder = Assets::instance().getWritablePath();
        file_ = folder + kFileName;
        oldFile_ = folder + kOldFileName;
    }
    load();
}

SettingsStore::ReadResult SettingsStore::parse(std::string_view text,
                                               std::map<std::string, std::string>& values, std::string* why) {
    values.clear();
    auto say = [&](const std::string& s) {
        if (why) *why = s;
    };
    // Our writer puts out plain text only, so a NUL or other control byte means damage.
    const bool plain = isPlainText(text);
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    pugi::xml_node root = doc.child(kRoot);
    if (!root) root = doc.child(kOldRoot);
    if (res && root && plain) {
        for (pugi::xml_node e : root.children("entry")) {
            std::string key, value;
            if (entryField(e, "key", key) && entryField(e, "value", value)) values[key] = value;
        }
        return ReadResult::Whole;
    }
    if (!plain)
        say("it holds bytes that are not text");
    else if (!res)
        say(res.description());
    else
        say("it has no settings root");
    const bool ours = text.find(std::string("<") + kRoot) != std::string_view::npos ||
                      text.find(std::string("<") + kOldRoot) != std::string_view::npos;
    if (!ours) return ReadResult::NotAStore;

    // Keep every entry that is whole on its own: from "<entry" to its closing "/>" (a ">" in quotes does not
    // close it), no damaged byte in between, and it parses.
    const std::string_view open = "<entry";
    size_t pos = text.find(open);
    while (pos != std::string_view::npos) {
        size_t i = pos + open.size();
        char quote = 0;
        size_t end = std::string_view::npos;
        size_t restart = std::string_view::npos;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '<') {
                // Never raw inside a tag, not even in a value (written as &lt;): this one was cut short and
                // the next tag begins here.
                restart = i;
                break;
            }
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                end = i + 1;
                break;
            }
        }
        if (end == std::string_view::npos) {
            if (restart == std::string_view::npos) break;
            pos = text.find(open, restart);
            continue;
        }
        const std::string_view one = text.substr(pos, end - pos);
        if (isPlainText(one) && one.size() >= 2 && one[one.size() - 2] == '/') {
            pugi::xml_document d;
            pugi::xml_node e;
            if (d.load_buffer(one.data(), one.size()) && (e = d.child("entry"))) {
                std::string key, value;
                if (entryField(e, "key", key) && entryField(e, "value", value)) values[key] = value;
            }
        }
        pos = text.find(open, end);
    }
    return ReadResult::Damaged;
}

std::string SettingsStore::serialize(const std::map<std::string, std::string>& values) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(kRoot);
    for (const auto& [k, v] : values) {
        pugi::xml_node e = root.append_child("entry");
        setField(e, "key", k);
        setField(e, "value", v);
    }
    std::ostringstream ss;
    doc.save(ss, "  ");
    return ss.str();
}

void SettingsStore::removeStaleTempFiles() {
    // Temp files of writes that a crash cut short; they never hold anything the store does not.
    const std::string prefix = baseOf(file_) + ".tmp";
    const std::string folder = folderOf(file_);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == prefix ||
            (name.size() == prefix.size() + 7 && name.compare(0, prefix.size() + 1, prefix + "-") == 0))
            stale.push_back(folder + "/" + name);
    }
    ::closedir(d);
    for (const std::string& p : stale) {
        struct stat st;
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(p.c_str());
    }
}

void SettingsStore::load() {
    values_.clear();
    removeStaleTempFiles();
    if (exists(file_)) {
        readFile(file_, false);
        return;
    }
    if (oldFile_.empty() || !exists(oldFile_)) return;  // first run: everything at its default
    readFile(oldFile_, true);
    // Written under the new name at once; the old file goes only once that worked, so nothing is lost.
    dirty_ = true;
    if (flush() && exists(oldFile_)) {
        ::unlink(oldFile_.c_str());
        log("SettingsStore: moved the settings from \"%s\" to \"%s\"", oldFile_.c_str(), file_.c_str());
    }
}

bool SettingsStore::readFile(const std::string& path, bool legacy) {
    (void)legacy;
    // Non-blocking, so a FIFO in the file's place cannot hang the launch.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setAside(path, std::string("it cannot be opened: ") + std::strerror(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setAside(path, "it is not a regular file");
        return false;
    }
    if (st.st_size > static_cast<off_t>(kMaxFileBytes)) {
        ::close(fd);
        setAside(path, "it is " + std::to_string(st.st_size) + " bytes, more than the " +
                           std::to_string(kMaxFileBytes) + " a store may hold");
        return false;
    }
    std::string text;
    char buf[65536];
    int err = 0;
    while (text.size() <= kMaxFileBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (err) {
        setAside(path, std::string("it cannot be read: ") + std::strerror(err));
        return false;
    }
    if (text.size() > kMaxFileBytes) {
        setAside(path, "it grew past the " + std::to_string(kMaxFileBytes) + " bytes a store may hold");
        return false;
    }
    std::string why;
    std::map<std::string, std::string> values;
    ReadResult r = parse(text, values, &why);
    values_ = std::move(values);
    if (r == ReadResult::Whole) return true;
    if (r == ReadResult::NotAStore) {
        setAside(path, why);
        return false;
    }
    setAside(path, why);
    // The recovered entries go to a clean file at once, so the next launch need not recover them again.
    if (!values_.empty()) {
        dirty_ = true;
        if (path == file_) flush();
    }
    return false;
}

bool SettingsStore::setAside(const std::string& path, const std::string& why) {
    const std::vector<long> taken = asideNumbers(path);
    long n = taken.empty() ? 1 : taken.back() + 1;
    std::string aside;
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt, ++n) {
        const std::string candidate = path + ".bad-" + std::to_string(n);
        if (renameNoReplace(path, candidate) == 0) {
            aside = candidate;
            break;
        }
        err = errno;
        if (err != EEXIST) break;
    }
    const std::string then =
        values_.empty() ? "starting from defaults"
                        : "going on with the " + std::to_string(values_.size()) + " entries that were whole";
    if (aside.empty()) {
        log("SettingsStore: \"%s\" is unusable (%s) and could not be set aside (%s); %s", path.c_str(),
            why.c_str(), std::strerror(err), then.c_str());
        return false;
    }
    log("SettingsStore: \"%s\" is unusable (%s); kept it as \"%s\", %s", path.c_str(), why.c_str(),
        aside.c_str(), then.c_str());
    // Only the newest few are kept, so a store that keeps breaking cannot fill the folder.
    const std::vector<long> all = asideNumbers(path);
    for (size_t i = 0; i + kKeptAsideFiles < all.size(); ++i) {
        std::error_code ec;
        std::filesystem::remove_all(path + ".bad-" + std::to_string(all[i]), ec);
    }
    return true;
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
    const std::string data = serialize(values_);
    const std::string folder = folderOf(file_);
    std::string tmp;
    // Said once while saving keeps failing (a full disk would otherwise log every set); said again when
    // saving works once more.
    auto fail = [&](const std::string& step, int err) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        if (!failing_)
            log("SettingsStore: could not save \"%s\" (%s%s%s); the previous file is unchanged and the "
                "values "
                "are kept in memory until a save works",
                file_.c_str(), step.c_str(), err ? ": " : "", err ? std::strerror(err) : "");
        failing_ = true;
        return false;
    };
    if (data.size() > kMaxFileBytes)
        return fail("it would be " + std::to_string(data.size()) + " bytes, more than the " +
                        std::to_string(kMaxFileBytes) + " a store may hold",
                    0);

    // A fresh name each time: nothing left at a fixed temp name (a crash's leftover, a folder) can block us.
    std::string pattern = file_ + ".tmp-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail("create temp file", errno);
    tmp = pattern;
    ::fchmod(fd, 0644);
    if (!writeAll(fd, data)) {
        int err = errno;
        ::close(fd);
        return fail("write", err);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("fsync", err);
    }
    if (::close(fd) != 0) return fail("close", errno);
    if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("rename", errno);
    tmp.clear();
    // The rename is only durable once the folder's entry is on disk too.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (::fsync(dfd) != 0)
            log("SettingsStore: fsync of folder \"%s\" failed: %s", folder.c_str(), std::strerror(errno));
        ::close(dfd);
    }
    if (failing_) log("SettingsStore: saved \"%s\" again", file_.c_str());
    failing_ = false;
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
