// The asset tool's PNG writer: the pictures it writes hold the same pixels as cairo's own writer gives for
// the same surface (the un-premultiplying rounds alike), and the game reads them back exactly, whatever
// mix of row filters the writer chose.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/image.h"
#include "tools/make_assets/atlas.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

engine::Image decode(const std::filesystem::path& p) {
    engine::Image img;
    std::string error;
    EXPECT_TRUE(img.initWithPngData(readAll(p), &error)) << p << ": " << error;
    return img;
}

TEST(PngWriter, WritesWhatCairosWriterWritesAndTheGameReadsItBack) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tumbo_png_writer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // An odd size, every alpha from clear to opaque (1 and 255 among them), flat runs, ramps and noise, so
    // rows choose different filters.
    const int w = 67, h = 41;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            uint32_t a = y < 10   ? uint32_t((x * 255) / (w - 1))
                         : y < 20 ? 255u
                         : y < 30 ? 1u + (noise >> 24) % 255
                                  : 0u;
            if (y == 35) a = 128;
            // Premultiplied colour: no channel above its alpha.
            const uint32_t r = a ? (noise >> 8) % (a + 1) : 0, g = a ? (x * 7) % (a + 1) : 0,
                           b = a ? (y * 13) % (a + 1) : 0;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    ASSERT_TRUE(tools::writeSurfacePng(s, (dir / "ours.png").string()));
    ASSERT_EQ(cairo_surface_write_to_png(s, (dir / "cairo.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);

    const engine::Image ours = decode(dir / "ours.png"), theirs = decode(dir / "cairo.png");
    ASSERT_EQ(ours.getWidth(), w);
    ASSERT_EQ(ours.getHeight(), h);
    ASSERT_EQ(theirs.getWidth(), w);
    ASSERT_EQ(theirs.getHeight(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(int(ours.pixel(x, y)[c]), int(theirs.pixel(x, y)[c])) << "pixel " << x << "," << y;
    std::filesystem::remove_all(dir);
}

}  // namespace
