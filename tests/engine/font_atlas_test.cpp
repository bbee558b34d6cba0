// Atlases of one font file share its FreeType face, each at its own size: what one atlas measures,
// shapes or renders must never depend on what another atlas of the same file did just before, nor on
// which of them is still alive.

#include "engine/font_atlas.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "temp_dir.h"

using namespace engine;

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kCjk = std::string(TUMBO_ASSET_DIR) + "/Fonts/FontsMedium/Script_CJK.ttc";

// Texts with kerning pairs, digits and joined right-to-left letters.
const std::vector<std::string> kTexts = {
    "Hamburgefonts",
    "AVATAR Wave 1204",
    "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",  // Arabic: joined forms
    "Ty, Yo! LT.",
};

// Everything of a line that reaches the screen: the font's metrics, the shaped pen positions and each
// glyph's bitmap box.
struct Drawn {
    float lineHeight = 0, ascender = 0, width = 0;
    std::vector<float> xs;
    std::vector<std::array<float, 4>> boxes;  // width, height, left, top
    bool operator==(const Drawn&) const = default;
};

// The line shaped; its glyph boxes are added one by one with addBox.
Drawn shape(FontAtlas& atlas, const std::string& text, std::vector<ShapedGlyph>& glyphs) {
    Drawn d;
    d.lineHeight = atlas.getLineHeight();
    d.ascender = atlas.getAscender();
    d.width = atlas.shapeLine(text, glyphs);
    for (const ShapedGlyph& g : glyphs)
        d.xs.push_back(g.x);
    return d;
}

void addBox(Drawn& d, FontAtlas& atlas, const ShapedGlyph& g) {
    const AtlasGlyph& a = atlas.glyph(g.font, g.glyph);
    d.boxes.push_back({float(a.width), float(a.height), a.left, a.top});
}

Drawn draw(FontAtlas& atlas, const std::string& text) {
    std::vector<ShapedGlyph> glyphs;
    Drawn d = shape(atlas, text, glyphs);
    for (const ShapedGlyph& g : glyphs)
        addBox(d, atlas, g);
    return d;
}

struct Sized {
    float size, rasterScale;
};
// Three sizes of one file, one of them at a raster scale (its bitmaps at 35 pixels, its layout in points).
const std::vector<Sized> kSizes = {{12, 1}, {40, 1}, {17.5f, 2}};

class FontAtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogEcho(false);
        Assets::resetInstance();
        FontAtlasCache::resetInstance();
        base_ = FontAtlas::faceStats().open;
    }
    void TearDown() override {
        FontAtlas::setSharedFaces(true);
        FontAtlasCache::resetInstance();
        EXPECT_EQ(FontAtlas::faceStats().open, base_) << "a face outlived every atlas that used it";
        setLogEcho(true);
    }
    size_t open() const { return FontAtlas::faceStats().open - base_; }

    // What each size draws of each text made by an atlas alone in the process, its face opened for it.
    std::vector<std::vector<Drawn>> alone(const std::string& file) {
        std::vector<std::vector<Drawn>> ref;
        for (const Sized& s : kSizes) {
            auto atlas = make<FontAtlas>(std::vector<std::string>{file}, s.size, s.rasterScale);
            EXPECT_TRUE(atlas->isValid());
            EXPECT_EQ(open(), 1u);
            ref.emplace_back();
            for (const std::string& t : kTexts)
                ref.back().push_back(draw(*atlas, t));
        }
        EXPECT_EQ(open(), 0u);
        return ref;
    }
    size_t base_ = 0;
};

// Atlases of three sizes made one after the other and then asked for lines and glyphs by turns (a new
// glyph each time, in a rotating order, so every first shaping and every first bitmap happens right after
// another size used the face) draw just what each draws alone.
TEST_F(FontAtlasTest, SizesOfOneFileTakenInTurnsDrawAsEachAlone) {
    const std::vector<std::vector<Drawn>> ref = alone(kSans);
    ASSERT_EQ(ref.size(), kSizes.size());
    ASSERT_GT(ref[1][0].width, 3 * ref[0][0].width) << "the sizes must differ for the test to mean anything";
    ASSERT_NE(ref[2][0].boxes, ref[1][0].boxes);

    std::vector<Ptr<FontAtlas>> atlases;
    for (const Sized& s : kSizes)
        atlases.push_back(make<FontAtlas>(std::vector<std::string>{kSans}, s.size, s.rasterScale));
    EXPECT_EQ(open(), 1u) << "one face for the file";
    // Each text is shaped by every atlas in turn, then their glyphs are asked for one by one in turn.
    const size_t n = atlases.size();
    for (int pass = 0; pass < 2; ++pass) {  // the second pass shapes again from cached advances and glyphs
        for (size_t t = 0; t < kTexts.size(); ++t) {
            std::vector<std::vector<ShapedGlyph>> glyphs(n);
            std::vector<Drawn> drawn(n);
            for (size_t k = 0; k < n; ++k) {
                const size_t a = (k + t) % n;
                drawn[a] = shape(*atlases[a], kTexts[t], glyphs[a]);
            }
            for (size_t i = 0; i < glyphs[0].size(); ++i)
                for (size_t k = 0; k < n; ++k) {
                    const size_t a = (k + t + 1) % n;
                    if (i < glyphs[a].size()) addBox(drawn[a], *atlases[a], glyphs[a][i]);
                }
            for (size_t a = 0; a < n; ++a)
                EXPECT_EQ(drawn[a], ref[a][t]) << "size " << kSizes[a].size << " x" << kSizes[a].rasterScale
                                               << ", \"" << kTexts[t] << "\", pass " << pass;
        }
    }
}

// The atlas that leaves can be the first or the last made (the latter's size is the face's active one);
// the one that stays draws on, and one made after shares the same face and draws as alone.
TEST_F(FontAtlasTest, AnAtlasOutlivesTheOneItSharedItsFaceWith) {
    const std::vector<std::vector<Drawn>> ref = alone(kSans);
    for (bool firstLeaves : {true, false}) {
        SCOPED_TRACE(firstLeaves ? "the first made leaves" : "the last made leaves");
        auto small = make<FontAtlas>(std::vector<std::string>{kSans}, kSizes[0].size);
        auto big = make<FontAtlas>(std::vector<std::string>{kSans}, kSizes[1].size);
        EXPECT_EQ(draw(*small, kTexts[0]), ref[0][0]);
        EXPECT_EQ(draw(*big, kTexts[0]), ref[1][0]);
        Ptr<FontAtlas> stays = firstLeaves ? big : small;
        const size_t staysAt = firstLeaves ? 1 : 0;
        small = nullptr;
        big = nullptr;
        EXPECT_EQ(open(), 1u);
        for (size_t t = 0; t < kTexts.size(); ++t)
            EXPECT_EQ(draw(*stays, kTexts[t]), ref[staysAt][t]) << kTexts[t];
        auto later = make<FontAtlas>(std::vector<std::string>{kSans}, kSizes[2].size, kSizes[2].rasterScale);
        EXPECT_EQ(open(), 1u);
        for (size_t t = 0; t < kTexts.size(); ++t) {
            EXPECT_EQ(draw(*later, kTexts[t]), ref[2][t]) << kTexts[t];
            EXPECT_EQ(draw(*stays, kTexts[t]), ref[staysAt][t]) << kTexts[t];
        }
    }
}

// A fallback opened by one list is shared with an atlas that has the file as its own font, and stays
// usable by it once the list that opened it is gone.
TEST_F(FontAtlasTest, AFallbackFaceIsSharedAcrossListsAndSizes) {
    if (!std::filesystem::exists(kCjk)) GTEST_SKIP() << "no CJK font in the built assets";
    const std::string cjkText = "\xe5\x86\x8d\xe7\x8e\xa9";  // two CJK characters
    Drawn cjkAlone;
    {
        auto a = make<FontAtlas>(std::vector<std::string>{kCjk}, 18.0f);
        cjkAlone = draw(*a, cjkText);
    }
    ASSERT_EQ(cjkAlone.boxes.size(), 2u);
    auto list = make<FontAtlas>(std::vector<std::string>{kSans, kCjk}, 30.0f);
    std::vector<ShapedGlyph> glyphs;
    list->shapeLine(cjkText, glyphs);
    ASSERT_EQ(list->loadedFontCount(), 2u);
    const AtlasGlyph bigGlyph = list->glyph(glyphs[0].font, glyphs[0].glyph);
    EXPECT_EQ(open(), 2u);
    auto own = make<FontAtlas>(std::vector<std::string>{kCjk}, 18.0f);
    EXPECT_EQ(open(), 2u) << "the CJK face the list opened is the one used";
    EXPECT_EQ(draw(*own, cjkText), cjkAlone);
    EXPECT_GT(bigGlyph.height, cjkAlone.boxes[0][1]) << "30 points drawn larger than 18";
    list = nullptr;
    EXPECT_EQ(open(), 1u) << "the list's own font closed with it; the shared one stays";
    own = make<FontAtlas>(std::vector<std::string>{kCjk}, 18.0f);  // a fresh atlas, glyphs made again
    EXPECT_EQ(draw(*own, cjkText), cjkAlone);
}

// A file's face is opened by its first atlas and closed with its last, the cache's atlases included; a
// file opened again afterwards is opened afresh. A file FreeType cannot read leaves nothing open.
TEST_F(FontAtlasTest, AFaceClosesWithTheLastAtlasUsingIt) {
    engine_test::TempDir dir;
    const std::string notAFont = dir.write("broken.ttf", std::string(300, 'x'));
    const size_t opened = FontAtlas::faceStats().opened;
    auto a = make<FontAtlas>(std::vector<std::string>{kSans}, 12.0f);
    auto b = make<FontAtlas>(std::vector<std::string>{kSans}, 40.0f);
    auto bold = make<FontAtlas>(std::vector<std::string>{kBold}, 12.0f);
    Ptr<FontAtlas> cached = FontAtlasCache::instance().get(kSans, 30);
    ASSERT_TRUE(cached);
    EXPECT_EQ(open(), 2u);
    EXPECT_EQ(FontAtlas::faceStats().opened, opened + 2);

    EXPECT_FALSE(make<FontAtlas>(std::vector<std::string>{notAFont}, 12.0f)->isValid());
    EXPECT_EQ(open(), 2u);

    a = nullptr;
    b = nullptr;
    EXPECT_EQ(open(), 2u) << "the cache's atlas still uses the file";
    cached = nullptr;
    FontAtlasCache::instance().removeUnused();
    EXPECT_EQ(open(), 1u);
    bold = nullptr;
    EXPECT_EQ(open(), 0u);

    a = make<FontAtlas>(std::vector<std::string>{kSans}, 12.0f);
    EXPECT_EQ(open(), 1u);
    EXPECT_EQ(FontAtlas::faceStats().opened, opened + 3);
    EXPECT_EQ(draw(*a, kTexts[0]).boxes.size(), kTexts[0].size());

    // Unshared (kept to measure what sharing saves): a face per atlas, each closed with it.
    FontAtlas::setSharedFaces(false);
    b = make<FontAtlas>(std::vector<std::string>{kSans}, 12.0f);
    EXPECT_EQ(open(), 2u);
    EXPECT_EQ(draw(*b, kTexts[0]), draw(*a, kTexts[0]));
    b = nullptr;
    a = nullptr;
    EXPECT_EQ(open(), 0u);
}

}  // namespace
