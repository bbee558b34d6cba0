#pragma once
// RGBA8888 images in memory, read from and written to PNG with libpng. Never throws: a corrupt file
// gives an empty image and false.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
  public:
    Image() = default;
    Image(int width, int height);  // transparent black

    // Straight-alpha RGBA8888, top row first. False (image empty) when the bytes are not a PNG.
    bool initWithPngData(const std::string& bytes, std::string* error = nullptr);
    bool initWithRgba(int width, int height, const uint8_t* rgba);

    bool savePng(const std::string& path) const;
    std::string encodePng() const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<uint8_t>& getData() const { return data_; }
    std::vector<uint8_t>& getData() { return data_; }
    uint8_t* pixel(int x, int y) { return &data_[(size_t(y) * width_ + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &data_[(size_t(y) * width_ + x) * 4]; }

    void flipVertical();
    void premultiplyAlpha();

  private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> data_;
};

}  // namespace engine
