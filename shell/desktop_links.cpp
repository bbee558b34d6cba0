/*
 * Maps a link key to an address in a fixed table and starts the desktop's opener on it as a child
 * process. openLinkKey does the lookup and hands the command to a spawner; spawnDetached, the
 * default one, starts it and adds its pid to a static list. That list is swept only at the start
 * of the next spawnDetached call, so an ended child keeps its process entry until then.
 */
#include "shell/desktop_links.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "engine/log.h"

// No header is required to declare this one; it is passed on so that the opener inherits our
// environment.
extern char** environ;

namespace shell {
namespace {

const std::map<std::string, std::string>& table() {
    // The studio's pages. Changing one is a code change, reviewed like any other.
    static const std::map<std::string, std::string> links = {
        {"More_games", "https://www.quellary.com/games"},
        {"Merch_store", "https://www.quellary.com/store"},
        {"Quellary_twetter", "https://twitter.com/quellary"},
        {"Quellary_facebook", "https://www.facebook.com/quellary"},
        {"Quellary_policy", "https://www.quellary.com/privacy"},
    };
    return links;
}

// Children we started and have not reaped yet; reaped without blocking whenever we start another one.
std::vector<pid_t>& children() {
    static std::vector<pid_t> pids;
    return pids;
}

// waitpid with WNOHANG returns 0 for a child still running, which stays listed. ECHILD means there
// is nothing left to wait for, so that pid is dropped too, or it would be retried for good. The
// index moves on only when nothing was erased: with 11 ended in {10, 11, 12}, 12 slides into slot
// 1 and is looked at next.
void reapChildren() {
    auto& pids = children();
    for (size_t i = 0; i < pids.size();) {
        int status = 0;
        pid_t r = waitpid(pids[i], &status, WNOHANG);
        if (r == pids[i] || (r < 0 && errno == ECHILD))
            pids.erase(pids.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

}  // namespace

std::string urlForLinkKey(const std::string& key) {
    auto it = table().find(key);
    return it == table().end() ? std::string() : it->second;
}

const std::vector<std::string>& linkKeys() {
    // Built on the first call by walking the map, so the keys come out sorted, "Merch_store"
    // first.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const auto& [key, url] : table())
            k.push_back(key);
        return k;
    }();
    return keys;
}

bool spawnDetached(const std::vector<std::string>& argv, std::string& error) {
    reapChildren();
    if (argv.empty()) {
        error = "nothing to start";
        return false;
    }
    // The pointers borrow argv's own strings, which outlive the call, and the list must end with a
    // null pointer.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener gets no stdin of ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself instead of setting errno,
    // hence strerror(rc). A result of 0 tells that a child was started, not that it managed to
    // open the page.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    children().push_back(pid);
    return true;
}

bool openLinkKey(const std::string& key, const Spawner& spawn) {
    std::string url = urlForLinkKey(key);
    if (url.empty()) {
        engine::log("openURL: unknown link key '%s', ignored", key.c_str());
        return false;
    }
    std::string error;
    if (!spawn({"xdg-open", url}, error)) {
        engine::log("openURL %s: %s", key.c_str(), error.c_str());
        return false;
    }
    engine::log("openURL %s -> %s", key.c_str(), url.c_str());
    return true;
}

}  // namespace shell
