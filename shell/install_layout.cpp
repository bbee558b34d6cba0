#include "shell/install_layout.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"

#ifndef TUMBO_BUILD_ASSET_DIR
#define TUMBO_BUILD_ASSET_DIR ""
#endif
// The data folder relative to the program's folder in an installed tree (set by the install rules).
#ifndef TUMBO_INSTALL_DATA_FROM_BIN
#define TUMBO_INSTALL_DATA_FROM_BIN "../share/tumbo"
#endif

namespace shell {

std::string installedAssetsDirFor(const std::string& exePath) {
    namespace fs = std::filesystem;
    if (exePath.empty()) return {};
    const fs::path data = (fs::path(exePath).parent_path() / TUMBO_INSTALL_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    // Game data, not just any folder of that name: the strings and the levels are always there.
    if (fs::is_directory(data / "Localization", ec) && fs::is_directory(data / "Physics", ec))
        return data.string();
    return {};
}

std::string defaultAssetsDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string installed = ec ? std::string() : installedAssetsDirFor(exe.string());
    if (!installed.empty()) {
        engine::log("shell: game data in %s", installed.c_str());
        return installed;
    }
    return TUMBO_BUILD_ASSET_DIR;
}

}  // namespace shell
