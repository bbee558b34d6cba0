#pragma once
// Textures by file name. A name that cannot be loaded is logged once and answers null from then on,
// so a missing picture never costs a frame more than one look-up.

#include <map>
#include <set>
#include <string>

#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

class Image;

class TextureCache {
  public:
    static TextureCache& instance();
    static void resetInstance();

    // Off: a run that never draws (no GL context). Images are not decoded; a PNG's header gives its size
    // and the texture knows only that, so sprites keep the sizes the game reads. Process-wide, kept
    // across resetInstance(); on by default.
    static void setDecodeImages(bool on);
    static bool decodesImages();

    // Loads (through Assets) and caches; the cached one when present. Null and one log line when the
    // file is missing or not a PNG.
    Ptr<Texture> addImage(const std::string& name);
    // Caches a texture made from an image under a key (e.g. particle files' embedded textures).
    Ptr<Texture> addImage(const Image& image, const std::string& key);
    Texture* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& name);
    // Drops every texture nobody else holds (reference count 1: only the cache).
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

  private:
    std::map<std::string, Ptr<Texture>> textures_;
    std::set<std::string> failed_;
};

}  // namespace engine
