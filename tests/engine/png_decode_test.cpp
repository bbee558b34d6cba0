// Our atlases are read by the engine's own PNG path (libdeflate and the row filters), everything else by
// libpng: both must give the same pixels, and a damaged file must fail the same way.

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/image.h"

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What libpng's own reader makes of the bytes: RGBA8888, or nothing.
std::vector<uint8_t> libpngPixels(const std::string& bytes) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&img);
        return {};
    }
    return out;
}

// The shipped atlases use every row filter PNG has, so together they check each one.
TEST(PngDecode, EveryShippedPictureReadsAsLibpngReadsIt) {
    const std::filesystem::path dir = std::filesystem::path(TUMBO_ASSET_DIR) / "Graphics/GraphicsMedium";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        const std::string bytes = readAll(entry.path());
        engine::Image image;
        ASSERT_TRUE(image.initWithPngData(bytes)) << entry.path();
        EXPECT_TRUE(image.getData() == libpngPixels(bytes)) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// Damage a real atlas in the ways a disk or a download does: never a crash, never a half-read picture
// taken for whole, and where libpng can still make something of it, the same something.
TEST(PngDecode, ADamagedAtlasFailsOrReadsAsLibpngReadsIt) {
    const std::string good =
        readAll(std::filesystem::path(TUMBO_ASSET_DIR) / "Graphics/GraphicsMedium/Volume_01.png");
    ASSERT_GT(good.size(), 200u);
    const size_t firstData = good.find("IDAT");
    ASSERT_NE(firstData, std::string::npos);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"cut in the image data", good.substr(0, firstData + 40)},
        {"cut before the end chunk", good.substr(0, good.size() - 12)},
        {"a flipped byte in the image data", good},
        {"a flipped byte in a checksum", good},
        {"a chunk longer than the file", good},
        {"interlaced", good},
    };
    cases[2].bytes[firstData + 30] ^= 0x5a;
    cases[3].bytes[firstData - 4 + 8 + 1] ^= 0x01;  // inside the first IDAT's data, its CRC now wrong
    cases[4].bytes[firstData - 4] = '\x7f';
    cases[5].bytes[8 + 8 + 12] = 1;  // IHDR's interlace byte (its CRC then fails too)
    for (const Case& c : cases) {
        engine::Image image;
        std::string why;
        const bool ok = image.initWithPngData(c.bytes, &why);
        const std::vector<uint8_t> reference = libpngPixels(c.bytes);
        EXPECT_EQ(ok, !reference.empty()) << c.what << ": " << why;
        if (ok) EXPECT_TRUE(image.getData() == reference) << c.what;
        if (!ok) EXPECT_TRUE(image.empty() && !why.empty()) << c.what;
    }
}

}  // namespace
