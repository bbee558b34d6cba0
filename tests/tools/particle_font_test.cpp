// Particle definitions and bitmap fonts as the engine's loaders will read them.

#include <gtest/gtest.h>
#include <zlib.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "asset_files.h"

using namespace asset_test;

namespace {

// Flattens the top-level dict into strings by pairing each key with the text of the element right
// after it. ok turns false when the file does not load or has no dict. Values held in the tag
// itself, such as <true/>, come out empty, and a repeated key keeps its last value.
std::map<std::string, std::string> plistDict(const std::string& path, bool& ok) {
    std::map<std::string, std::string> values;
    pugi::xml_document doc;
    ok = bool(doc.load_file(path.c_str()));
    pugi::xml_node dict = doc.child("plist").child("dict");
    ok = ok && dict;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        values[k.text().get()] = k.next_sibling().text().get();
    return values;
}

// Gathers six bits per character and emits a byte whenever eight are ready; bits starts at -8 so
// that it reaches zero or more exactly then. For "TWFu", T and W hold 19 and 22, so val is 1238
// with bits at 4, and 1238 >> 4 is 77, the letter M.
std::string unbase64(const std::string& s) {
    std::string out;
    int val = 0, bits = -8;
    for (char c : s) {
        const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(t, c);
        // Skips line breaks and "=" padding. The test on c is needed because strchr also finds the
        // terminating zero.
        if (!p || !c) continue;
        val = (val << 6) + int(p - t);
        bits += 6;
        if (bits >= 0) {
            out += char((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

// Adding 32 to the window bits makes zlib detect a gzip or zlib header by itself. The output
// buffer is fixed at 1 MiB, and data that is cut short, damaged or larger than that does not reach
// Z_STREAM_END and yields an empty string.
std::string gunzip(const std::string& in) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) return {};
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

}  // namespace

TEST(ParticleFiles, EverySystemParsesWithItsTextureInBothForms) {
    for (const char* name : {"stars", "bubbles", "beam", "teleportOut", "teleportIn", "water_splash"}) {
        SCOPED_TRACE(name);
        bool ok = false;
        auto v = plistDict(assetDir() + "/Particles/" + name + ".plist", ok);
        ASSERT_TRUE(ok);
        EXPECT_GT(std::atoi(v["maxParticles"].c_str()), 0);
        EXPECT_GT(std::atof(v["particleLifespan"].c_str()), 0);
        EXPECT_EQ(v["emitterType"], "0");
        for (const char* key :
             {"duration", "angle", "speed", "gravityx", "gravityy", "startParticleSize", "finishParticleSize",
              "startColorAlpha", "finishColorAlpha", "blendFuncSource", "blendFuncDestination"})
            EXPECT_TRUE(v.count(key)) << key;
        engine::Image file, inlined;
        EXPECT_TRUE(file.initWithPngData(readFile(assetDir() + "/Particles/" + v["textureFileName"])));
        EXPECT_TRUE(inlined.initWithPngData(gunzip(unbase64(v["textureImageData"]))));
        EXPECT_EQ(file.getWidth(), inlined.getWidth());
    }
}

TEST(FontFiles, BitmapFontsListTheirGlyphsInsideTheirPage) {
    for (const char* name : {"titles", "titlesInv"}) {
        SCOPED_TRACE(name);
        std::string dir = assetDir() + "/Fonts/FontsMedium/";
        std::istringstream in(readFile(dir + name + ".fnt"));
        std::string line, page;
        // Starting count at -1 makes a font without a "chars" line fail the comparison below.
        int scaleW = 0, scaleH = 0, lineHeight = 0, count = -1;
        std::map<unsigned, FrameRect> chars;
        while (std::getline(in, line)) {
            auto field = [&](const char* key) {
                // The leading space stops a key from matching the tail of a longer one. The result
                // runs to the end of the line, which atoi tolerates: "12 height=30" reads as 12.
                auto p = line.find(std::string(" ") + key + "=");
                return p == std::string::npos ? std::string() : line.substr(p + std::strlen(key) + 2);
            };
            if (line.rfind("common ", 0) == 0) {
                scaleW = std::atoi(field("scaleW").c_str());
                scaleH = std::atoi(field("scaleH").c_str());
                lineHeight = std::atoi(field("lineHeight").c_str());
            } else if (line.rfind("page ", 0) == 0) {
                // Strips the quotes: for "titles.png" in quotes the closing one is at index 11, so
                // ten characters are taken from index 1.
                std::string f = field("file");
                page = f.substr(1, f.find('"', 1) - 1);
            } else if (line.rfind("chars ", 0) == 0) {
                count = std::atoi(field("count").c_str());
            } else if (line.rfind("char ", 0) == 0) {
                FrameRect r{std::atoi(field("x").c_str()), std::atoi(field("y").c_str()),
                            std::atoi(field("width").c_str()), std::atoi(field("height").c_str())};
                chars[unsigned(std::atol(field("id").c_str()))] = r;
            }
        }
        EXPECT_GT(lineHeight, 20);
        // Glyphs are keyed by id, so a duplicate id also leaves the map smaller than the declared
        // count.
        EXPECT_EQ(count, int(chars.size()));
        engine::Image img;
        ASSERT_TRUE(img.initWithPngData(readFile(dir + page)));
        EXPECT_EQ(img.getWidth(), scaleW);
        EXPECT_EQ(img.getHeight(), scaleH);
        // Beyond ASCII this samples an accented Latin, a Cyrillic and a Turkish letter.
        for (unsigned c : {unsigned(' '), unsigned('A'), unsigned('z'), unsigned('0'), unsigned('!'), 0xE9u,
                           0x42Fu, 0x11Fu})
            EXPECT_TRUE(chars.count(c)) << "missing char " << c;
        for (const auto& [id, r] : chars) {
            EXPECT_LE(r.x + r.w, scaleW) << id;
            EXPECT_LE(r.y + r.h, scaleH) << id;
        }
    }
    // readFile gives an empty string for a missing file, so the size check covers absence as well.
    for (const char* ttf : {"/Fonts/FontsMedium/DejaVuSans.ttf", "/Fonts/FontsMedium/DejaVuSans-Bold.ttf",
                            "/Fonts/TTF/SharkSoftBites.ttf", "/Fonts/TTF/Roboto-Black.ttf"})
        EXPECT_GT(readFile(assetDir() + ttf).size(), 100000u) << ttf;
}

TEST(PictureFiles, LoadingScreenLoads) {
    engine::Image img;
    ASSERT_TRUE(img.initWithPngData(readFile(graphicsDir() + "/loading.png")));
    // 16:9, so scaled to the screen's height it fills every screen from 4:3 to 16:9.
    EXPECT_EQ(img.getHeight(), 768);
    EXPECT_EQ(img.getWidth(), 1366);
}
