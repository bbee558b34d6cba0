#pragma once
// Textures by file name. A name that cannot be loaded is logged once and answers null from then on,
// so a missing picture never costs a frame more than one look-up.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

class Image;

class TextureCache {
  public:
    TextureCache();
    ~TextureCache();
    TextureCache(TextureCache&&) noexcept;
    TextureCache& operator=(TextureCache&&) noexcept;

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
    // Reads and decodes these images on worker threads ahead of their addImage, which then only makes the
    // texture (or takes over the decoding if no worker has started it yet). Names already cached, already
    // on their way, or not found are skipped; decoded images nobody asks for are dropped by the next call.
    // Only the cache's own thread touches the cache: workers read files and decode, nothing else.
    void prefetch(const std::vector<std::string>& names);
    // Images decoded ahead and not yet asked for (or still on their way).
    size_t prefetchedCount() const;
    // Makes textures of up to `count` images that workers have finished decoding, and hands them to GL
    // when a context is current: a frame that shows something else can take on a little of the next
    // scene's work, so the frame that builds it finds its textures ready. Answers how many it made.
    int adoptPrefetched(int count);
    // Caches a texture made from an image under a key (e.g. particle files' embedded textures).
    Ptr<Texture> addImage(const Image& image, const std::string& key);
    Texture* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& name);
    // Drops every texture nobody else holds (reference count 1: only the cache).
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }
    // The names of the cached textures, in order.
    std::vector<std::string> names() const;

  private:
    struct Prefetch;
    std::map<std::string, Ptr<Texture>> textures_;
    std::set<std::string> failed_;
    std::unique_ptr<Prefetch> prefetch_;
};

}  // namespace engine
