#include "engine/texture.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/stage.h"

namespace engine {

namespace {
PixelFormat gDefaultFormat = PixelFormat::RGBA8888;
bool gCompressedPremultiplied = false;

inline unsigned toBits(unsigned v, unsigned bits) {
    unsigned maxv = (1u << bits) - 1;
    return (v * maxv + 127) / 255;
}
inline uint8_t fromBits(unsigned v, unsigned bits) {
    unsigned maxv = (1u << bits) - 1;
    return uint8_t((v * 255 + maxv / 2) / maxv);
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
    return "?";
}

void quantizePixels(std::vector<uint8_t>& px, PixelFormat format) {
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        uint8_t* p = &px[i];
        switch (format) {
            case PixelFormat::RGBA8888:
                return;
            case PixelFormat::RGBA4444:
                for (int k = 0; k < 4; ++k)
                    p[k] = fromBits(toBits(p[k], 4), 4);
                break;
            case PixelFormat::RGB5A1:
                for (int k = 0; k < 3; ++k)
                    p[k] = fromBits(toBits(p[k], 5), 5);
                p[3] = p[3] >= 128 ? 255 : 0;
                break;
            case PixelFormat::RGB565:
                p[0] = fromBits(toBits(p[0], 5), 5);
                p[1] = fromBits(toBits(p[1], 6), 6);
                p[2] = fromBits(toBits(p[2], 5), 5);
                p[3] = 255;
                break;
            case PixelFormat::A8:
                p[0] = p[1] = p[2] = p[3];
                break;
        }
    }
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

unsigned Texture::sContextGeneration_ = 1;
void Texture::contextChanged() {
    ++sContextGeneration_;
}

Texture::Texture() = default;

Texture::~Texture() {
    if (name_ && generation_ == sContextGeneration_) {
        GLuint n = name_;
        glDeleteTextures(1, &n);
    }
}

bool Texture::initWithImage(const Image& image, PixelFormat format) {
    if (image.empty()) return false;
    std::vector<uint8_t> px = image.getData();
    if (format == PixelFormat::RGB5A1) {
        // One bit of alpha: decide coverage on the straight alpha, so edges do not come out darkened.
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            bool on = px[i + 3] >= 128;
            px[i + 3] = on ? 255 : 0;
            if (!on) px[i] = px[i + 1] = px[i + 2] = 0;
        }
    } else {
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            unsigned a = px[i + 3];
            for (int k = 0; k < 3; ++k)
                px[i + k] = uint8_t((px[i + k] * a + 127) / 255);
        }
    }
    return initWithData(px.data(), image.getWidth(), image.getHeight(), format);
}

bool Texture::initWithData(const uint8_t* rgba, int width, int height, PixelFormat format) {
    if (!rgba || width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    format_ = format;
    pixels_.assign(rgba, rgba + size_t(width) * height * 4);
    sizeOnly_ = false;
    quantizePixels(pixels_, format);
    contentScale_ = Stage::instance().getContentScaleFactor();
    if (!(contentScale_ > 0)) contentScale_ = 1;
    dirty_ = true;
    return true;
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
    size_t n = size_t(width_) * height_;
    const uint8_t* p = pixels_.data();
    switch (format_) {
        case PixelFormat::RGBA8888:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
            break;
        case PixelFormat::A8: {
            std::vector<uint8_t> a(n);
            for (size_t i = 0; i < n; ++i)
                a[i] = p[i * 4 + 3];
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width_, height_, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                         a.data());
            break;
        }
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
        case PixelFormat::RGB565: {
            std::vector<uint16_t> s(n);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* q = p + i * 4;
                if (format_ == PixelFormat::RGBA4444)
                    s[i] = uint16_t(toBits(q[0], 4) << 12 | toBits(q[1], 4) << 8 | toBits(q[2], 4) << 4 |
                                    toBits(q[3], 4));
                else if (format_ == PixelFormat::RGB5A1)
                    s[i] = uint16_t(toBits(q[0], 5) << 11 | toBits(q[1], 5) << 6 | toBits(q[2], 5) << 1 |
                                    (q[3] >= 128 ? 1 : 0));
                else
                    s[i] = uint16_t(toBits(q[0], 5) << 11 | toBits(q[1], 6) << 5 | toBits(q[2], 5));
            }
            GLenum type = format_ == PixelFormat::RGBA4444 ? GL_UNSIGNED_SHORT_4_4_4_4
                          : format_ == PixelFormat::RGB5A1 ? GL_UNSIGNED_SHORT_5_5_5_1
                                                           : GL_UNSIGNED_SHORT_5_6_5;
            GLenum fmt = format_ == PixelFormat::RGB565 ? GL_RGB : GL_RGBA;
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(fmt), width_, height_, 0, fmt, type, s.data());
            break;
        }
    }
}

}  // namespace engine
