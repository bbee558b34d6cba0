#include "engine/texture_cache.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"

namespace engine {

namespace {
std::unique_ptr<TextureCache> gCache;
bool gDecodeImages = true;

// Width and height from a PNG's signature and IHDR chunk, which always come first.
bool pngSize(const std::string& bytes, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    uint32_t w = be32(16), h = be32(20);
    // The format caps both at 2^31 - 1; a texture this engine could hold is far smaller.
    if (w == 0 || h == 0 || w > 65536 || h > 65536) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
}  // namespace

void TextureCache::setDecodeImages(bool on) {
    gDecodeImages = on;
}
bool TextureCache::decodesImages() {
    return gDecodeImages;
}

TextureCache& TextureCache::instance() {
    if (!gCache) gCache = std::make_unique<TextureCache>();
    return *gCache;
}

// Cleared in place, so references to the instance stay valid across tests.
void TextureCache::resetInstance() {
    if (gCache)
        *gCache = TextureCache();
    else
        gCache = std::make_unique<TextureCache>();
}

Ptr<Texture> TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (name.empty() || failed_.count(name)) return nullptr;
    Assets& assets = Assets::instance();
    if (!assets.isFileExist(name)) {
        failed_.insert(name);
        log("TextureCache: image not found: \"%s\"", name.c_str());
        return nullptr;
    }
    bool ok = false;
    std::string bytes = assets.readFile(name, &ok);
    if (!gDecodeImages) {
        int w = 0, h = 0;
        Ptr<Texture> tex = make<Texture>();
        tex->setKey(name);
        if (!ok || !pngSize(bytes, w, h) || !tex->initWithSize(w, h)) {
            failed_.insert(name);
            log("TextureCache: cannot read the size of image \"%s\"", name.c_str());
            return nullptr;
        }
        textures_[name] = tex;
        return tex;
    }
    Image image;
    std::string why;
    if (!ok || !image.initWithPngData(bytes, &why)) {
        failed_.insert(name);
        log("TextureCache: cannot load image \"%s\": %s", name.c_str(), ok ? why.c_str() : "read failed");
        return nullptr;
    }
    Ptr<Texture> tex = make<Texture>();
    tex->setKey(name);
    if (!tex->initWithImage(std::move(image))) {
        failed_.insert(name);
        log("TextureCache: empty image \"%s\"", name.c_str());
        return nullptr;
    }
    textures_[name] = tex;
    return tex;
}

Ptr<Texture> TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    Ptr<Texture> tex = make<Texture>();
    tex->setKey(key);
    if (!tex->initWithImage(image)) {
        log("TextureCache: empty image for \"%s\"", key.c_str());
        return nullptr;
    }
    if (!key.empty()) textures_[key] = tex;
    return tex;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
    // A file that appears later (e.g. written by a tool) may be tried again.
    failed_.erase(name);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->refCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    failed_.clear();
}

}  // namespace engine
