#pragma once
// Sprite frames by name, loaded from atlas property lists (format 0 to 3 of the packers' XML export,
// with aliases). A missing frame answers null with one log line.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/sprite_frame.h"

namespace engine {

class FrameCache {
  public:
    static FrameCache& instance();
    static void resetInstance();

    // Loads the atlas and its texture (the metadata's textureFileName/realTextureFileName, else the .png
    // beside the .plist). False and a log line for a missing or malformed atlas or texture. Loading the
    // same file again does nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    // With an explicit texture (file name or texture).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Ptr<Texture> texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture* texture);

    void addSpriteFrame(Ptr<SpriteFrame> frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Frames nobody else holds.
    void removeUnusedSpriteFrames();

    // Null (and logged) when missing; an alias answers its frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // Quiet look-up for "does it exist" questions.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    size_t size() const { return frames_.size(); }

  private:
    bool addFromPlistText(const std::string& plist, const std::string& text, Ptr<Texture> texture,
                          const std::string& textureFile);

    std::map<std::string, Ptr<SpriteFrame>> frames_;
    std::map<std::string, std::string> aliases_;
    // Per loaded file: the frame names and aliases it brought.
    std::map<std::string, std::vector<std::string>> fileFrames_;
    std::map<std::string, std::vector<std::string>> fileAliases_;
};

}  // namespace engine
