#pragma once
// A GL texture made from an image. Pixels are premultiplied on load and converted to the pixel format
// that is the default when the texture is made (RGBA4444 and friends save memory on small devices).

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Image;

enum class PixelFormat { RGBA8888, RGBA4444, RGB5A1, RGB565, A8 };
const char* pixelFormatName(PixelFormat f);

class Texture : public RefCounted {
  public:
    Texture();
    ~Texture() override;

    // Format for textures made from now on.
    static void setDefaultPixelFormat(PixelFormat f);
    static PixelFormat getDefaultPixelFormat();
    // Compressed images are not loaded here; the flag is kept for the callers that set it.
    static void setCompressedImagesHavePremultipliedAlpha(bool on);
    static bool getCompressedImagesHavePremultipliedAlpha();

    // Uploads an RGBA8888 straight-alpha image (premultiplied on the way) in the given format. With no
    // current GL context the pixels are kept and uploaded on first use. False for an empty image.
    bool initWithImage(const Image& image, PixelFormat format);
    bool initWithImage(const Image& image) { return initWithImage(image, getDefaultPixelFormat()); }
    // The same, taking the image's pixels over (converted in place): a freshly decoded atlas is not copied.
    bool initWithImage(Image&& image, PixelFormat format);
    bool initWithImage(Image&& image) { return initWithImage(std::move(image), getDefaultPixelFormat()); }
    // Raw premultiplied RGBA8888 pixels, top row first.
    bool initWithData(const uint8_t* rgba, int width, int height, PixelFormat format);
    // A texture that knows only its size: for runs that never draw (see TextureCache::setDecodeImages),
    // where sprites still need their frames' sizes. It has no pixels and never uploads.
    bool initWithSize(int width, int height);

    // The GL name, uploading first if needed; 0 when there is none.
    unsigned getName();
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points at the content scale factor it was loaded with.
    Size getContentSize() const;
    Size getContentSizeInPixels() const { return Size(float(width_), float(height_)); }
    PixelFormat getPixelFormat() const { return format_; }
    bool hasPremultipliedAlpha() const { return true; }
    // Alpha-only textures are drawn as the vertex colour times their alpha.
    bool isAlphaOnly() const { return format_ == PixelFormat::A8; }

    // Linear (default) or nearest filtering; repeat wrapping for scrolling belts.
    void setAntiAlias(bool on);
    void setRepeat(bool on);

    // Name it was cached under ("" if not cached).
    const std::string& getKey() const { return key_; }
    void setKey(const std::string& k) { key_ = k; }

    // The premultiplied RGBA8888 pixels as uploaded (after the format conversion), for tests and hit tests.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }

    // A new GL context replaced the old one: every texture uploads again on its next use.
    static void contextChanged();

  private:
    // A context may be made on another thread while textures are being made here.
    static std::atomic<unsigned> sContextGeneration_;
    // With rgba null the pixels already kept (handed over by an image) are converted in place.
    void init(const uint8_t* rgba, int width, int height, PixelFormat format, bool straight);
    void upload();
    void applyParams();

    unsigned name_ = 0;
    unsigned generation_ = 0;
    int width_ = 0, height_ = 0;
    float contentScale_ = 1;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool antiAlias_ = true, repeat_ = false, dirty_ = false, paramsDirty_ = false;
    bool sizeOnly_ = false;  // initWithSize: nothing to upload
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> packed_;  // what the next upload sends when GL takes another layout; freed after
    std::string key_;
};

// Converts premultiplied RGBA8888 pixels to what a format can hold, and back to RGBA8888 (in place), so
// that what is kept and what the GPU sees agree. A8 keeps alpha and sets colour to it (premultiplied white).
void quantizePixels(std::vector<uint8_t>& rgba, PixelFormat format);

}  // namespace engine
