#pragma once
// Where the game's files are found: an ordered list of search paths (first match wins), whole-file reads,
// and the writable folder for the settings store and screenshots.

#include <string>
#include <vector>

namespace engine {

class Assets {
  public:
    static Assets& instance();
    // A fresh, empty instance (tests).
    static void resetInstance();

    // Folder relative search paths are taken from (the app's data folder); empty means the working
    // directory. It is also looked in last, after the search paths, so "Physics/level_01.xml" works too.
    void setResourceRoot(const std::string& path);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    // Roots to look in, in order; relative names are completed with each in turn. A relative root is
    // taken from the resource root.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of the first match along the search paths; an absolute path that exists is returned as it is.
    // Empty (and logged) when nothing matches.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file as bytes; empty and logged when missing. ok (if given) tells empty from missing.
    std::string readFile(const std::string& name, bool* ok = nullptr) const;
    // Same as fullPathForFilename but quiet when nothing matches (for optional files).
    std::string findFile(const std::string& name) const;

    // Folder the user's data goes to, with a trailing '/'. Created on first use.
    // Default: $XDG_DATA_HOME/tumbo or ~/.local/share/tumbo.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

  private:
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
};

}  // namespace engine
