#include "engine/texture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/stage.h"

namespace engine {

namespace {
PixelFormat gDefaultFormat = PixelFormat::RGBA8888;
bool gCompressedPremultiplied = false;

// An 8-bit channel as the nearest code of `bits` bits, and a code back at 8 bits.
constexpr unsigned toBits(unsigned v, unsigned bits) {
    unsigned maxv = (1u << bits) - 1;
    return (v * maxv + 127) / 255;
}
constexpr unsigned fromBits(unsigned v, unsigned bits) {
    unsigned maxv = (1u << bits) - 1;
    return (v * 255 + maxv / 2) / maxv;
}

// For one channel width, each 8-bit value's code and the 8-bit value that code stands for: converting a
// channel is two table reads instead of two divisions.
struct Levels {
    uint8_t code[256];
    uint8_t value[256];
    explicit constexpr Levels(unsigned bits) : code(), value() {
        for (unsigned v = 0; v < 256; ++v) {
            code[v] = uint8_t(toBits(v, bits));
            value[v] = uint8_t(fromBits(code[v], bits));
        }
    }
    // A kept value packs to the code it came from, so packing the kept pixels gives what one pass packed.
    constexpr bool roundTrips() const {
        for (unsigned v = 0; v < 256; ++v)
            if (code[value[v]] != code[v]) return false;
        return true;
    }
};
constexpr Levels k4(4), k5(5), k6(6);
static_assert(k4.roundTrips() && k5.roundTrips() && k6.roundTrips());

// One RGBA8888 pixel (R in the lowest byte) with its colour times alpha / 255, rounded as
// (c * a + 127) / 255 is, red and blue side by side in one multiply. Opaque and clear pixels, most of an
// atlas, skip the arithmetic.
inline uint32_t premultipliedPixel(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t g = ((p >> 8) & 0xFFu) * a + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return rb | g << 8 | a << 24;
}

// Bytes GL takes for n pixels of a format beside the kept RGBA8888 (none for RGBA8888 itself).
size_t packedSize(PixelFormat f, size_t n) {
    switch (f) {
        case PixelFormat::RGBA8888:
            return 0;
        case PixelFormat::A8:
            return n;
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::RGB565:
            return 2 * n;
    }
    return 0;
}

inline void put16(uint8_t* packed, size_t i, unsigned v) {
    const uint16_t s = uint16_t(v);
    std::memcpy(packed + 2 * i, &s, 2);
}

// One pass over n pixels: premultiplies them when they come with straight alpha, keeps in `out` the
// RGBA8888 the format can hold, and writes to `packed` (when given) what GL takes for the format. `in`
// and `out` may be the same buffer.
template <PixelFormat F, bool Straight>
void convert(const uint8_t* in, size_t n, uint8_t* out, uint8_t* packed) {
    static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
    for (size_t i = 0; i < n; ++i, in += 4, out += 4) {
        uint32_t p;
        std::memcpy(&p, in, 4);
        if constexpr (F == PixelFormat::A8) {
            const uint32_t a = p >> 24;
            p = a * 0x01010101u;
            std::memcpy(out, &p, 4);
            if (packed) packed[i] = uint8_t(a);
            continue;
        } else if constexpr (F == PixelFormat::RGB5A1) {
            // One bit of alpha: decide coverage on the straight alpha, so edges do not come out darkened.
            if (p >> 24 < 128)
                p = Straight ? 0 : p & 0x00FFFFFFu;
            else
                p |= 0xFF000000u;
        } else if constexpr (Straight) {
            p = premultipliedPixel(p);
        }
        if constexpr (F == PixelFormat::RGBA8888) {
            std::memcpy(out, &p, 4);
            continue;
        }
        const unsigned r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
        if constexpr (F == PixelFormat::RGBA4444) {
            out[0] = k4.value[r], out[1] = k4.value[g], out[2] = k4.value[b], out[3] = k4.value[a];
            if (packed) put16(packed, i, k4.code[r] << 12 | k4.code[g] << 8 | k4.code[b] << 4 | k4.code[a]);
        } else if constexpr (F == PixelFormat::RGB5A1) {
            out[0] = k5.value[r], out[1] = k5.value[g], out[2] = k5.value[b], out[3] = uint8_t(a);
            if (packed) put16(packed, i, k5.code[r] << 11 | k5.code[g] << 6 | k5.code[b] << 1 | (a ? 1 : 0));
        } else if constexpr (F == PixelFormat::RGB565) {
            out[0] = k5.value[r], out[1] = k6.value[g], out[2] = k5.value[b], out[3] = 255;
            if (packed) put16(packed, i, k5.code[r] << 11 | k6.code[g] << 5 | k5.code[b]);
        }
    }
}

template <bool Straight>
void convertAs(PixelFormat f, const uint8_t* in, size_t n, uint8_t* out, uint8_t* packed) {
    switch (f) {
        case PixelFormat::RGBA8888:
            return convert<PixelFormat::RGBA8888, Straight>(in, n, out, packed);
        case PixelFormat::RGBA4444:
            return convert<PixelFormat::RGBA4444, Straight>(in, n, out, packed);
        case PixelFormat::RGB5A1:
            return convert<PixelFormat::RGB5A1, Straight>(in, n, out, packed);
        case PixelFormat::RGB565:
            return convert<PixelFormat::RGB565, Straight>(in, n, out, packed);
        case PixelFormat::A8:
            return convert<PixelFormat::A8, Straight>(in, n, out, packed);
    }
}
}  // namespace

const char* pixelFormatName(PixelFormat f) {
    switch (f) {
        case PixelFormat::RGBA8888:
            return "RGBA8888";
        case PixelFormat::RGBA4444:
            return "RGBA4444";
        case PixelFormat::RGB5A1:
            return "RGB5A1";
        case PixelFormat::RGB565:
            return "RGB565";
        case PixelFormat::A8:
            return "A8";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

void quantizePixels(std::vector<uint8_t>& px, PixelFormat format) {
    if (format == PixelFormat::RGBA8888) return;
    convertAs<false>(format, px.data(), px.size() / 4, px.data(), nullptr);
}

void Texture::setDefaultPixelFormat(PixelFormat f) {
    gDefaultFormat = f;
}
PixelFormat Texture::getDefaultPixelFormat() {
    return gDefaultFormat;
}
void Texture::setCompressedImagesHavePremultipliedAlpha(bool on) {
    gCompressedPremultiplied = on;
}
bool Texture::getCompressedImagesHavePremultipliedAlpha() {
    return gCompressedPremultiplied;
}

std::atomic<unsigned> Texture::sContextGeneration_ = 1;
void Texture::contextChanged() {
    ++sContextGeneration_;
}

Texture::Texture() = default;

Texture::~Texture() {
    // A name from an earlier context is left alone: the same number may belong to a different
    // texture in the current one.
    if (name_ && generation_ == sContextGeneration_) {
        GLuint n = name_;
        glDeleteTextures(1, &n);
    }
}

bool Texture::initWithImage(const Image& image, PixelFormat format) {
    if (image.empty()) return false;
    init(image.getData().data(), image.getWidth(), image.getHeight(), format, true);
    return true;
}

bool Texture::initWithImage(Image&& image, PixelFormat format) {
    if (image.empty()) return false;
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<uint8_t> px = std::move(image.getData());
    image = Image();
    if (px.size() != size_t(w) * h * 4) return false;
    // convert() reads each pixel before writing it, so the image's own buffer becomes the kept pixels.
    pixels_ = std::move(px);
    init(nullptr, w, h, format, true);
    return true;
}

bool Texture::initWithData(const uint8_t* rgba, int width, int height, PixelFormat format) {
    if (!rgba || width <= 0 || height <= 0) return false;
    init(rgba, width, height, format, false);
    return true;
}

void Texture::init(const uint8_t* rgba, int width, int height, PixelFormat format, bool straight) {
    width_ = width;
    height_ = height;
    format_ = format;
    sizeOnly_ = false;
    const size_t n = size_t(width) * height;
    if (!rgba) {
        rgba = pixels_.data();  // the pixels were handed over: converted where they lie
    } else {
        pixels_.resize(n * 4);
    }
    packed_.resize(packedSize(format, n));
    uint8_t* packed = packed_.empty() ? nullptr : packed_.data();
    if (straight)
        convertAs<true>(format, rgba, n, pixels_.data(), packed);
    else
        convertAs<false>(format, rgba, n, pixels_.data(), packed);
    contentScale_ = Stage::instance().getContentScaleFactor();
    if (!(contentScale_ > 0)) contentScale_ = 1;
    dirty_ = true;
}

bool Texture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    format_ = getDefaultPixelFormat();
    pixels_.clear();
    contentScale_ = Stage::instance().getContentScaleFactor();
    if (!(contentScale_ > 0)) contentScale_ = 1;
    dirty_ = false;
    sizeOnly_ = true;
    return true;
}

Size Texture::getContentSize() const {
    return Size(width_ / contentScale_, height_ / contentScale_);
}

// Only marks the setting, so it can be called without a GL context; getName() applies it.
void Texture::setAntiAlias(bool on) {
    antiAlias_ = on;
    paramsDirty_ = true;
}

void Texture::setRepeat(bool on) {
    repeat_ = on;
    paramsDirty_ = true;
}

unsigned Texture::getName() {
    if (width_ == 0 || sizeOnly_) return 0;
    if (generation_ != sContextGeneration_) {
        // Made on a context that is gone: its name means nothing on this one.
        name_ = 0;
        dirty_ = true;
    }
    if (dirty_) upload();
    if (paramsDirty_ && name_) {
        glBindTexture(GL_TEXTURE_2D, name_);
        applyParams();
    }
    return name_;
}

void Texture::applyParams() {
    GLint filter = antiAlias_ ? GL_LINEAR : GL_NEAREST;
    // Core GLES2 allows GL_REPEAT only on textures whose sides are powers of two.
    GLint wrap = repeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    paramsDirty_ = false;
}

void Texture::upload() {
    dirty_ = false;
    if (!name_) {
        GLuint n = 0;
        glGenTextures(1, &n);
        name_ = n;
        generation_ = sContextGeneration_;
    }
    if (!name_) {
        log("Texture: no GL context to upload %s", key_.empty() ? "a texture" : key_.c_str());
        dirty_ = true;
        return;
    }
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    applyParams();
    const size_t n = size_t(width_) * height_;
    if (packed_.size() != packedSize(format_, n)) {
        // Uploaded before (a new context since): pack the kept pixels again; they convert to themselves.
        packed_.resize(packedSize(format_, n));
        if (!packed_.empty()) convertAs<false>(format_, pixels_.data(), n, pixels_.data(), packed_.data());
    }
    switch (format_) {
        case PixelFormat::RGBA8888:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels_.data());
            break;
        case PixelFormat::A8:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width_, height_, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                         packed_.data());
            break;
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::RGB565: {
            GLenum type = format_ == PixelFormat::RGBA4444 ? GL_UNSIGNED_SHORT_4_4_4_4
                          : format_ == PixelFormat::RGB5A1 ? GL_UNSIGNED_SHORT_5_5_5_1
                                                           : GL_UNSIGNED_SHORT_5_6_5;
            GLenum fmt = format_ == PixelFormat::RGB565 ? GL_RGB : GL_RGBA;
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(fmt), width_, height_, 0, fmt, type, packed_.data());
            break;
        }
    }
    // GL has its copy; the kept pixels can make it again.
    std::vector<uint8_t>().swap(packed_);
}

}  // namespace engine
