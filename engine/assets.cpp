/*
 * Turns file names into paths on disk, reads whole files, and picks and creates the folder for
 * user data. Reads and existence checks all end in findFile, which folds a relative name and then
 * tries the search paths before the resource root; fullPathForFilename adds the log line and
 * readFile builds on that. Search paths are joined to the resource root only at lookup, so a later
 * change of root moves the relative ones too. The writable folder takes no part in lookups.
 */
#include "engine/assets.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/log.h"

namespace engine {

namespace {

// A function-local static is built on first use, so code running during static initialisation can
// already reach it.
std::unique_ptr<Assets>& slot() {
    static std::unique_ptr<Assets> a;
    return a;
}

bool isAbsolute(const std::string& p) {
    return !p.empty() && p[0] == '/';
}

// An empty path stays empty; a slash added to it would turn a relative root into the root of the
// file system.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// Folders do not count, so one that shares the file's name does not end the search.
bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folds "." and "a/.." away. A name that climbs above its root ("../x", "a/../../x") has no place in
// the game's data and could reach any file on the machine, so it comes back empty.
bool normaliseRelative(const std::string& name, std::string& out) {
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes size() so that the last part, which has no slash after it, is handled
    // too. "a//b/./../c" collects a and b, drops b at "..", and comes out as "a/c".
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string::npos) j = name.size();
        std::string part = name.substr(i, j - i);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    out.clear();
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    // A name such as "." or "a/.." folds to nothing and is refused as well.
    return !out.empty();
}

// mkdir -p; true when the folder exists afterwards.
bool makeFolders(const std::string& path) {
    std::string cur;
    // Each prefix is created in turn: "/a/b/" makes "/a/" and then "/a/b/". The i > 0 test skips
    // the leading slash.
    for (size_t i = 0; i < path.size(); ++i) {
        cur += path[i];
        if ((path[i] == '/' && i > 0) || i + 1 == path.size()) {
            if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the final check asks for a
    // folder. An empty path fails here.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Assets& Assets::instance() {
    if (!slot()) slot() = std::make_unique<Assets>();
    return *slot();
}

// The old object is destroyed, so references taken earlier from instance() must not be used after
// this.
void Assets::resetInstance() {
    slot() = std::make_unique<Assets>();
}

void Assets::setResourceRoot(const std::string& path) {
    resourceRoot_ = withSlash(path);
}

void Assets::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths)
        addSearchPath(p);
}

void Assets::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    // Compared with the slash already added, so "img" and "img/" are one entry. A path already
    // listed keeps its place, even when front is true.
    for (const auto& existing : searchPaths_)
        if (existing == p) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

std::string Assets::findFile(const std::string& name) const {
    if (name.empty()) return {};
    // Absolute names skip both the folding and the search paths.
    if (isAbsolute(name)) return isRegularFile(name) ? name : std::string();
    std::string rel;
    if (!normaliseRelative(name, rel)) return {};
    for (const auto& sp : searchPaths_) {
        std::string root = isAbsolute(sp) ? sp : resourceRoot_ + sp;
        std::string full = root + rel;
        if (isRegularFile(full)) return full;
    }
    std::string full = resourceRoot_ + rel;
    if (isRegularFile(full)) return full;
    return {};
}

std::string Assets::fullPathForFilename(const std::string& name) const {
    std::string full = findFile(name);
    if (full.empty()) log("Assets: file not found: \"%s\"", name.c_str());
    return full;
}

bool Assets::isFileExist(const std::string& name) const {
    return !findFile(name).empty();
}

std::string Assets::readFile(const std::string& name, bool* ok) const {
    // Set to false first, so each early return reports failure without further work.
    if (ok) *ok = false;
    std::string full = fullPathForFilename(name);
    if (full.empty()) return {};
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        log("Assets: cannot open \"%s\": %s", full.c_str(), std::strerror(errno));
        return {};
    }
    std::ostringstream ss;
    // An empty file inserts nothing and sets the fail bit on ss, not on in; ss is therefore not
    // tested, and an empty file still counts as read.
    ss << in.rdbuf();
    if (in.bad()) {
        log("Assets: read error in \"%s\"", full.c_str());
        return {};
    }
    if (ok) *ok = true;
    return ss.str();
}

std::string Assets::getWritablePath() const {
    // Chosen once and then kept, so later changes to the environment have no effect. A variable
    // that is set but empty counts as unset.
    if (writablePath_.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg)
            writablePath_ = withSlash(xdg) + "tumbo/";
        else if (home && *home)
            writablePath_ = withSlash(home) + ".local/share/tumbo/";
        else
            writablePath_ = "./tumbo/";
    }
    // Runs on each call, so a folder deleted meanwhile is made again. Failure is only logged and
    // the path is still returned.
    if (!makeFolders(writablePath_))
        log("Assets: cannot create writable folder \"%s\"", writablePath_.c_str());
    return writablePath_;
}

void Assets::setWritablePath(const std::string& path) {
    writablePath_ = withSlash(path);
}

}  // namespace engine
