/*
 * Turns packers' property lists into named sprite frames that share one texture. The public
 * loaders skip a file already loaded, read its text and pass it to addFromPlistText, which settles
 * the texture before it builds a frame per entry. Each load also records the frame names and
 * aliases it brought, so removeSpriteFramesFromFile can take out just those. Look-ups try the
 * frame names first and then the aliases, and hand back plain pointers while the map's Ptr keeps
 * the reference.
 */
#include "engine/frame_cache.h"

#include <memory>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {
std::unique_ptr<FrameCache> gFrames;

// Keeps the trailing slash so a file name can be appended directly: "ui/menu.plist" gives "ui/",
// and a bare "menu.plist" gives an empty string.
std::string dirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot counts as an extension only after the last slash. "ui/menu.plist" becomes "ui/menu.png",
// but "v1.2/menu" becomes "v1.2/menu.png" because its only dot belongs to the folder.
std::string withPngExtension(const std::string& plist) {
    size_t dot = plist.find_last_of('.');
    size_t slash = plist.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}
}  // namespace

FrameCache& FrameCache::instance() {
    if (!gFrames) gFrames = std::make_unique<FrameCache>();
    return *gFrames;
}

// Cleared in place, so references to the instance stay valid across tests.
void FrameCache::resetInstance() {
    if (gFrames)
        *gFrames = FrameCache();
    else
        gFrames = std::make_unique<FrameCache>();
}

// Compares the path exactly as it was passed to the loader, so the same file under another
// spelling counts as a different one.
bool FrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return fileFrames_.count(plist) > 0;
}

bool FrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // An empty texture name makes addFromPlistText work the name out from the metadata or the
    // atlas path.
    return addSpriteFramesWithFile(plist, "");
}

bool FrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    if (!Assets::instance().isFileExist(plist)) {
        log("FrameCache: atlas not found: \"%s\"", plist.c_str());
        return false;
    }
    bool ok = false;
    std::string text = Assets::instance().readFile(plist, &ok);
    if (!ok) {
        log("FrameCache: cannot read atlas \"%s\"", plist.c_str());
        return false;
    }
    return addFromPlistText(plist, text, nullptr, textureFile);
}

bool FrameCache::addSpriteFramesWithFile(const std::string& plist, Ptr<Texture> texture) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    bool ok = false;
    // ok stays false when the file does not exist, so a missing and an unreadable atlas both end
    // in the branch below.
    std::string text = Assets::instance().isFileExist(plist) ? Assets::instance().readFile(plist, &ok) : "";
    if (!ok) {
        log("FrameCache: atlas not found: \"%s\"", plist.c_str());
        return false;
    }
    // A null texture is accepted here: addFromPlistText then looks for one as if none had been
    // given.
    return addFromPlistText(plist, text, std::move(texture), "");
}

// Everything that can fail the load is checked before the maps are touched. A false result
// therefore leaves no frames behind and does not mark the file as loaded, so a later call tries
// again.
bool FrameCache::addFromPlistText(const std::string& plist, const std::string& text, Ptr<Texture> texture,
                                  const std::string& textureFile) {
    PlistValue root;
    std::string err;
    if (!parsePlist(text, root, &err) || !root["frames"].isDict()) {
        log("FrameCache: malformed atlas \"%s\"%s%s", plist.c_str(), err.empty() ? "" : ": ", err.c_str());
        return false;
    }
    const PlistValue& meta = root["metadata"];
    int format = meta["format"].asInt();
    if (format < 0 || format > 3) {
        log("FrameCache: atlas \"%s\" has unsupported format %d", plist.c_str(), format);
        return false;
    }

    // A texture passed in wins over any name. Otherwise the order is the caller's file name,
    // realTextureFileName, textureFileName, and last the atlas path with .png.
    if (!texture) {
        std::string texName = textureFile;
        if (texName.empty()) {
            texName = meta["realTextureFileName"].asString();
            if (texName.empty()) texName = meta["textureFileName"].asString();
            if (!texName.empty()) {
                // Relative to the atlas first, then along the search paths.
                std::string beside = dirOf(plist) + texName;
                // An atlas "ui/menu.plist" naming "menu.png" tries "ui/menu.png" first. With no
                // folder in the atlas path both names are equal and the check is skipped; if
                // nothing lies beside the atlas, the plain name goes to the texture cache.
                if (beside != texName && Assets::instance().isFileExist(beside)) texName = beside;
            } else {
                texName = withPngExtension(plist);
            }
        }
        texture = TextureCache::instance().addImage(texName);
        if (!texture) {
            log("FrameCache: atlas \"%s\" has no texture (\"%s\")", plist.c_str(), texName.c_str());
            return false;
        }
    }

    // Creating this entry is what marks the file as loaded, even if every frame below is skipped.
    std::vector<std::string>& names = fileFrames_[plist];
    std::vector<std::string>& aliasNames = fileAliases_[plist];
    for (const auto& [name, fd] : root["frames"].asDict()) {
        if (!fd.isDict()) continue;
        Rect rect;
        Vec2 offset;
        Size source;
        bool rotated = false;
        // Format 0 stores each number under its own key and has no rotation. Formats 1 and 2 pack
        // them into strings, with rotation read only for 2. Format 3 uses other key names and adds
        // aliases.
        if (format == 0) {
            rect = Rect(fd["x"].asFloat(), fd["y"].asFloat(), fd["width"].asFloat(), fd["height"].asFloat());
            offset = Vec2(fd["offsetX"].asFloat(), fd["offsetY"].asFloat());
            // The original size may be stored negative, so only its magnitude is used: -64 becomes
            // 64.
            source = Size(std::abs(fd["originalWidth"].asFloat()), std::abs(fd["originalHeight"].asFloat()));
        } else if (format == 1 || format == 2) {
            rect = plistRect(fd["frame"].asString());
            rotated = format == 2 && fd["rotated"].asBool();
            offset = plistPoint(fd["offset"].asString());
            source = plistSize(fd["sourceSize"].asString());
        } else {
            Size spriteSize = plistSize(fd["spriteSize"].asString());
            rect = plistRect(fd["textureRect"].asString());
            // A textureRect without a width keeps its origin and takes both dimensions from
            // spriteSize.
            if (rect.size.width == 0 && spriteSize.width > 0) rect.size = spriteSize;
            rotated = fd["textureRotated"].asBool();
            offset = plistPoint(fd["spriteOffset"].asString());
            source = plistSize(fd["spriteSourceSize"].asString());
            for (const PlistValue& a : fd["aliases"].asArray()) {
                std::string alias = a.asString();
                if (alias.empty()) continue;
                // A clash is only logged: the newer alias replaces the older one and points to
                // this frame.
                if (aliases_.count(alias)) log("FrameCache: alias \"%s\" is already in use", alias.c_str());
                aliases_[alias] = name;
                aliasNames.push_back(alias);
            }
        }
        // A frame without area is left out, but the rest of the atlas still loads.
        if (rect.size.width <= 0 || rect.size.height <= 0) {
            log("FrameCache: frame \"%s\" in \"%s\" has no size", name.c_str(), plist.c_str());
            continue;
        }
        Ptr<SpriteFrame> frame = SpriteFrame::create(texture, rect, rotated, offset, source);
        frame->setName(name);
        // A frame already stored under this name is replaced; whoever holds the old one keeps it
        // alive through their own Ptr.
        frames_[name] = frame;
        names.push_back(name);
    }
    return true;
}

// Forgetting the file as well as its frames lets the same atlas be loaded again later. A file that
// was never loaded is ignored.
void FrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = fileFrames_.find(plist);
    if (it == fileFrames_.end()) return;
    for (const std::string& n : it->second)
        frames_.erase(n);
    fileFrames_.erase(it);
    auto al = fileAliases_.find(plist);
    if (al != fileAliases_.end()) {
        for (const std::string& a : al->second)
            aliases_.erase(a);
        fileAliases_.erase(al);
    }
}

void FrameCache::removeSpriteFramesFromTexture(Texture* texture) {
    // erase returns the next valid iterator, so the loop advances by hand only when the entry
    // stays.
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second->getTexture() == texture)
            it = frames_.erase(it);
        else
            ++it;
    }
}

// The map key is always the given name, while a frame that already has a name of its own keeps it,
// so the two can differ.
void FrameCache::addSpriteFrame(Ptr<SpriteFrame> frame, const std::string& name) {
    if (!frame) return;
    if (frame->getName().empty()) frame->setName(name);
    frames_[name] = std::move(frame);
}

// Given an alias, this drops the alias alone and the frame it points to stays.
void FrameCache::removeSpriteFrameByName(const std::string& name) {
    auto al = aliases_.find(name);
    if (al != aliases_.end()) {
        aliases_.erase(al);
        return;
    }
    frames_.erase(name);
}

// The per-file records go too; otherwise a later load of the same atlas would be taken as already
// done and bring nothing.
void FrameCache::removeSpriteFrames() {
    frames_.clear();
    aliases_.clear();
    fileFrames_.clear();
    fileAliases_.clear();
}

void FrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the map's own reference. A frame stored under two names counts 2 from
        // the map alone and so stays.
        if (it->second->refCount() == 1)
            it = frames_.erase(it);
        else
            ++it;
    }
}

// An alias is followed one step, to a frame name and never to another alias. The target may be
// gone by then, hence the second check. The pointer carries no reference: hold it in a Ptr to
// outlive removal from the cache.
SpriteFrame* FrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    auto al = aliases_.find(name);
    if (al != aliases_.end()) {
        it = frames_.find(al->second);
        if (it != frames_.end()) return it->second.get();
    }
    return nullptr;
}

SpriteFrame* FrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* f = findSpriteFrame(name);
    if (!f) log("FrameCache: sprite frame not found: \"%s\"", name.c_str());
    return f;
}

}  // namespace engine
