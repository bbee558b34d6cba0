#pragma once
// Runs the built `tumbo` as a user would: its path next to the tests, a run with its output captured, and
// the few reads of what it leaves behind that the tests need.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tumbo_test {

namespace fs = std::filesystem;

// The test binary lives in <build>/tests, the game in <build>/shell.
inline std::string tumboPath() {
    fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* rel : {"../shell/tumbo", "../../shell/tumbo"}) {
        fs::path p = self / rel;
        if (fs::exists(p)) return fs::canonical(p).string();
    }
    return {};
}

struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

inline Result runTumbo(const std::vector<std::string>& args, const fs::path& outFile,
                       const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> argv = {tumboPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> cenv;
    for (auto& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid = 0;
    Result r;
    if (posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data()) != 0) return r;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string jsonField(const std::string& json, const std::string& key) {
    auto k = json.find("\"" + key + "\": ");
    if (k == std::string::npos) return {};
    auto start = k + key.size() + 4;
    auto end = json.find_first_of(",}", start);
    return json.substr(start, end - start);
}

}  // namespace tumbo_test
