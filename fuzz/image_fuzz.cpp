// libFuzzer target: arbitrary bytes as a PNG on its way to a texture: decode, then premultiply and convert
// to the pixel format (which the input's length picks, so plain PNG files are seeds), as the texture cache
// does without a GL context.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto format = static_cast<engine::PixelFormat>(size % 5);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::Image image;
    std::string error;
    if (!image.initWithPngData(bytes, &error)) return 0;
    if (image.getData().size() != size_t(image.getWidth()) * size_t(image.getHeight()) * 4) __builtin_trap();
    engine::Ptr<engine::Texture> texture = engine::make<engine::Texture>();
    if (!texture->initWithImage(image, format)) return 0;
    if (texture->getPixels().size() != image.getData().size()) __builtin_trap();
    (void)texture->getContentSize();
    return 0;
}
