/*
 * Holds a picture as tightly packed 8-bit RGBA rows and moves it to and from PNG through libpng's
 * simplified API. Both init methods replace the pixels, and the savers, the flip and the
 * premultiply then work on that one buffer. The code relies on the buffer holding exactly width *
 * height * 4 bytes.
 */
#include "engine/image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {
// Anything larger is a corrupt header rather than a picture this game ships.
constexpr unsigned kMaxSide = 16384;
}  // namespace

// Negative sizes become 0, and the zero fill makes a new image fully transparent.
Image::Image(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), data_(size_t(width_) * height_ * 4, 0) {}

// The old picture is cleared first, so any failure leaves the image empty rather than unchanged.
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

    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return failWith(img.message);
    // Checked before the pixel buffer is allocated, which bounds it to 16384 * 16384 * 4 bytes, or
    // 1 GiB. The read is given up here, so libpng's state has to be freed by hand.
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        png_image_free(&img);
        return failWith("bad PNG size");
    }
    // Asking for RGBA makes libpng convert palette, grey and 16-bit files, so the other methods
    // deal with one layout.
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
