// Numbers in level files read exactly as strtod reads them, the common short forms included, and a body's
// and a sprite's attributes read as a search by name would read them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "game/level/level_file.h"

namespace {

float viaStrtod(const std::string& text) {
    return float(std::strtod(text.c_str(), nullptr));
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST(LevelNumbers, EveryFormReadsAsStrtodReadsIt) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+0",
                                      "12.5",
                                      "0.1",
                                      "-0.3",
                                      "3.14159265358979",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "99999999999999.9",
                                      "007",
                                      "5.",
                                      ".5",
                                      "-.5",
                                      "+7.25",
                                      "",
                                      ".",
                                      "-",
                                      "+",
                                      "1e3",
                                      "2.5E-2",
                                      " 5",
                                      "5 ",
                                      "5x",
                                      "1.2.3",
                                      "0x1A",
                                      "inf",
                                      "-nan",
                                      "--1",
                                      "1,5",
                                      "340282356779733661637539395458142568448"};
    // And many decimals of the lengths level files hold, from a fixed seed.
    std::mt19937 rng(21);
    for (int i = 0; i < 20000; ++i) {
        std::string t = rng() % 4 == 0 ? "-" : "";
        const int whole = int(rng() % 8), frac = int(rng() % 9);
        for (int k = 0; k < whole; ++k)
            t += char('0' + rng() % 10);
        if (frac || whole == 0) t += '.';
        for (int k = 0; k < frac || (whole == 0 && k == 0); ++k)
            t += char('0' + rng() % 10);
        texts.push_back(t);
    }
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("n");
    pugi::xml_attribute a = n.append_attribute("v");
    int wrong = 0;
    for (const std::string& t : texts) {
        a.set_value(t.c_str());
        const float got = LevelFile::readNumber(a, 42), want = viaStrtod(t);
        if (!sameBits(got, want) && ++wrong <= 10)
            ADD_FAILURE() << "\"" << t << "\": " << got << " want " << want;
    }
    EXPECT_EQ(LevelFile::readNumber(pugi::xml_attribute(), 42), 42);  // absent
}

TEST(LevelNumbers, ABodysAttributesReadInAnyOrderTheFirstOfARepeatedNameCounting) {
    struct Case {
        const char* xml;
        float x, y, rot, den;
        int type, geom, category, mask;
        bool sens, hasImage;
    } cases[] = {
        {"<b x=\"10\" y=\"20\" rot=\"30\" type=\"2\" geom=\"0\" den=\"1.5\"><radius>8</radius></b>", 10, 20,
         30, 1.5f, 2, 0, 1, 0xFFFF, false, false},
        // Reversed order, the rare ones given, an image.
        {"<b image=\"pic\" mask=\"6\" category=\"4\" sens=\"1\" den=\"2\" geom=\"0\" type=\"1\" rot=\"-5\" "
         "y=\"7\" x=\"3\"><radius>8</radius></b>",
         3, 7, -5, 2, 1, 0, 4, 6, true, true},
        // Unknown attributes are passed over; nothing given reads as absent.
        {"<b z=\"3\" dx=\"0.5\" foo=\"bar\"/>", 0, 0, 0, 0, 0, 0, 1, 0xFFFF, false, false},
    };
    for (const Case& c : cases) {
        LevelFile file;
        ASSERT_TRUE(file.loadFromMemory(std::string("<level>") + c.xml + "</level>", "numbers.xml"));
        const BodyDesc d = file.readBody("b");
        ASSERT_TRUE(d.found) << c.xml;
        EXPECT_EQ(d.pos.x, c.x) << c.xml;
        EXPECT_EQ(d.pos.y, c.y) << c.xml;
        EXPECT_EQ(d.rot, c.rot) << c.xml;
        EXPECT_EQ(d.den, c.den) << c.xml;
        EXPECT_EQ(d.type, c.type) << c.xml;
        EXPECT_EQ(d.geom, c.geom) << c.xml;
        EXPECT_EQ(d.category, c.category) << c.xml;
        EXPECT_EQ(d.mask, c.mask) << c.xml;
        EXPECT_EQ(d.sens, c.sens) << c.xml;
        EXPECT_EQ(d.hasImage, c.hasImage) << c.xml;
    }
    // A name given twice: the first counts, as pugixml's search by name finds it.
    pugi::xml_document doc;
    pugi::xml_node b = doc.append_child("level").append_child("b");
    b.append_attribute("x") = "1";
    b.append_attribute("den") = "3";
    b.append_attribute("x") = "2";
    b.append_attribute("den") = "4";
    std::string twice;
    struct Writer : pugi::xml_writer {
        std::string* out;
        void write(const void* data, size_t size) override {
            out->append(static_cast<const char*>(data), size);
        }
    } w;
    w.out = &twice;
    doc.save(w);
    LevelFile file;
    ASSERT_TRUE(file.loadFromMemory(twice, "twice.xml"));
    const BodyDesc d = file.readBody("b");
    EXPECT_EQ(d.pos.x, 1);
    EXPECT_EQ(d.den, 3);
}

TEST(LevelNumbers, ASpritesPlacementReadsInAnyOrderWithItsOptionalScalesAndLength) {
    struct Case {
        const char* xml;
        float x, y, dx, dy, rot, sx, sy, length;
        int z;
        bool hasSx, hasSy, hasLong;
    } cases[] = {
        {"<s x=\"1\" y=\"2\" dx=\"0.5\" dy=\"0.25\" rot=\"90\" z=\"3\"/>", 1, 2, 0.5f, 0.25f, 90, 1, 1, 0, 3,
         false, false, false},
        {"<s long=\"300\" sy=\"-1\" sx=\"2\" z=\"-1\" rot=\"-45\" dy=\"1\" dx=\"0\" y=\"5\" x=\"4\"/>", 4, 5,
         0, 1, -45, 2, -1, 300, -1, true, true, true},
        {"<s image=\"pic\" sx=\"0.5\"/>", 0, 0, 0, 0, 0, 0.5f, 1, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        LevelFile file;
        ASSERT_TRUE(file.loadFromMemory(std::string("<level>") + c.xml + "</level>", "placement.xml"));
        const SpritePlacement p = file.readPlacement("s");
        ASSERT_TRUE(p.found) << c.xml;
        EXPECT_EQ(p.pos.x, c.x) << c.xml;
        EXPECT_EQ(p.pos.y, c.y) << c.xml;
        EXPECT_EQ(p.dx, c.dx) << c.xml;
        EXPECT_EQ(p.dy, c.dy) << c.xml;
        EXPECT_EQ(p.rot, c.rot) << c.xml;
        EXPECT_EQ(p.z, c.z) << c.xml;
        EXPECT_EQ(p.hasSx, c.hasSx) << c.xml;
        EXPECT_EQ(p.sx, c.sx) << c.xml;
        EXPECT_EQ(p.hasSy, c.hasSy) << c.xml;
        EXPECT_EQ(p.sy, c.sy) << c.xml;
        EXPECT_EQ(p.hasLong, c.hasLong) << c.xml;
        EXPECT_EQ(p.longLength, c.length) << c.xml;
    }
}

}  // namespace
