#include "engine/image.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/log.h"

namespace engine {

namespace {
// Anything larger is a corrupt header rather than a picture this game ships.
constexpr unsigned kMaxSide = 16384;

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool chunkIs(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Our own atlases (8-bit RGBA, not interlaced, no colour-space chunks) decoded without libpng: the image
// data inflated in one call by libdeflate, many times faster than zlib's streaming inflate on these
// mostly flat pictures, then the row filters undone. False for any other PNG, and for anything odd about
// this one (a bad checksum, a short stream): libpng then reads it and says what is wrong.
bool decodeOwnAtlas(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* const end = p + bytes.size();
    p += 8;  // the signature, checked by the caller
    uint32_t w = 0, h = 0;
    bool header = false, last = false;
    std::string data;
    while (!last) {
        if (end - p < 12) return false;
        const uint32_t length = bigEndian32(p);
        const uint8_t* type = p + 4;
        if (length > uint32_t(end - p) - 12) return false;
        const uint8_t* body = p + 8;
        if (bigEndian32(body + length) != uint32_t(libdeflate_crc32(0, type, length + 4))) return false;
        if (!header) {
            // IHDR first: 8-bit RGBA, deflate, adaptive filters, no interlace.
            if (!chunkIs(type, "IHDR") || length != 13) return false;
            w = bigEndian32(body), h = bigEndian32(body + 4);
            if (body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
            header = true;
        } else if (chunkIs(type, "IDAT")) {
            data.append(reinterpret_cast<const char*>(body), length);
        } else if (chunkIs(type, "IEND")) {
            last = true;
        } else if ((type[0] & 0x20) == 0 || chunkIs(type, "gAMA") || chunkIs(type, "cHRM") ||
                   chunkIs(type, "sRGB") || chunkIs(type, "iCCP") || chunkIs(type, "sBIT")) {
            return false;  // a critical chunk we do not know, or colour handling libpng would apply
        }
        p = body + length + 4;
    }
    if (data.empty()) return false;

    const size_t stride = size_t(w) * 4;
    const size_t rawSize = size_t(h) * (stride + 1);
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[rawSize]);
    if (!raw) return false;
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater || libdeflate_zlib_decompress(inflater.get(), data.data(), data.size(), raw.get(), rawSize,
                                                nullptr) != LIBDEFLATE_SUCCESS)
        return false;

    std::vector<uint8_t> px(size_t(h) * stride);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = raw.get() + y * (stride + 1);
        const uint8_t filter = *src++;
        uint8_t* row = px.data() + y * stride;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        // The first pixel has nothing to its left; the rest of the row runs without that test.
        switch (filter) {
            case 0:
                std::memcpy(row, src, stride);
                break;
            case 1:
                std::memcpy(row, src, 4);
                for (size_t i = 4; i < stride; ++i)
                    row[i] = uint8_t(src[i] + row[i - 4]);
                break;
            case 2:
                if (!up) {
                    std::memcpy(row, src, stride);
                    break;
                }
                for (size_t i = 0; i < stride; ++i)
                    row[i] = uint8_t(src[i] + up[i]);
                break;
            case 3:
                if (!up) {
                    std::memcpy(row, src, 4);
                    for (size_t i = 4; i < stride; ++i)
                        row[i] = uint8_t(src[i] + (row[i - 4] >> 1));
                    break;
                }
                for (size_t i = 0; i < 4; ++i)
                    row[i] = uint8_t(src[i] + (up[i] >> 1));
                for (size_t i = 4; i < stride; ++i)
                    row[i] = uint8_t(src[i] + ((row[i - 4] + up[i]) >> 1));
                break;
            case 4:
                if (!up) {  // Paeth with no row above picks the left neighbour
                    std::memcpy(row, src, 4);
                    for (size_t i = 4; i < stride; ++i)
                        row[i] = uint8_t(src[i] + row[i - 4]);
                    break;
                }
                for (size_t i = 0; i < 4; ++i)
                    row[i] = uint8_t(src[i] + up[i]);
                for (size_t i = 4; i < stride; ++i)
                    row[i] = uint8_t(src[i] + paeth(row[i - 4], up[i], up[i - 4]));
                break;
            default:
                return false;
        }
    }
    width = int(w);
    height = int(h);
    out = std::move(px);
    return true;
}
}  // namespace

// Negative sizes become 0, and the zero fill makes a new image fully transparent.
Image::Image(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), data_(size_t(width_) * height_ * 4, 0) {}

bool Image::initWithPngData(const std::string& bytes, std::string* error) {
    width_ = height_ = 0;
    data_.clear();
    auto failWith = [&](const char* why) {
        if (error) *error = why;
        width_ = height_ = 0;
        data_.clear();
        return false;
    };
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return failWith("not a PNG file");
    if (decodeOwnAtlas(bytes, width_, height_, data_)) return true;

    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return failWith(img.message);
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        png_image_free(&img);
        return failWith("bad PNG size");
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        std::string msg = img.message;
        png_image_free(&img);
        if (error) *error = msg;
        return false;
    }
    width_ = int(img.width);
    height_ = int(img.height);
    data_ = std::move(buf);
    return true;
}

// Copies the pixels, so the caller keeps its buffer, which must hold width * height * 4 bytes.
// Unlike a failed PNG load, bad arguments leave the current picture as it was.
bool Image::initWithRgba(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
    width_ = width;
    height_ = height;
    data_.assign(rgba, rgba + size_t(width) * height * 4);
    return true;
}

bool Image::savePng(const std::string& path) const {
    if (empty()) {
        log("Image: nothing to write to %s", path.c_str());
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = unsigned(width_);
    img.height = unsigned(height_);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.c_str(), 0, data_.data(), 0, nullptr)) {
        log("Image: cannot write %s: %s", path.c_str(), img.message);
        png_image_free(&img);
        return false;
    }
    return true;
}

std::string Image::encodePng() const {
    if (empty()) return {};
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = unsigned(width_);
    img.height = unsigned(height_);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call does the writing,
    // and size then holds the bytes actually used.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, data_.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, data_.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

void Image::flipVertical() {
    size_t row = size_t(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With 5 rows, 0 trades with 4 and 1 with 3,
    // while row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &data_[y * row];
        uint8_t* b = &data_[(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

// Adding 127 rounds to the nearest value: 10 at alpha 200 gives 2127 / 255 = 8, where plain
// division would give 7. Nothing records that this was done, and a second call would darken
// translucent pixels again.
void Image::premultiplyAlpha() {
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        unsigned a = data_[i + 3];
        for (int k = 0; k < 3; ++k)
            data_[i + k] = uint8_t((data_[i + k] * a + 127) / 255);
    }
}

}  // namespace engine
