#include "engine/label.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets.h"
#include "engine/bitmap_font.h"
#include "engine/font_atlas.h"
#include "engine/log.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "gl_test_util.h"
#include "temp_dir.h"

using namespace engine;

namespace {

// The TrueType tests need the two DejaVu files at these paths. The CJK font is optional: tests
// that use it skip when it is absent.
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const std::string kTiny = std::string(TUMBO_FIXTURE_DIR) + "/fonts/tiny.fnt";

class LabelTest : public ::testing::Test {
  protected:
    // Raster scale, default fonts and fallbacks are set on the font cache, so without the reset
    // one test's settings would change the next one's layout. Echo is off because several tests
    // load broken fonts on purpose; it is global, so TearDown turns it back on.
    void SetUp() override {
        setLogEcho(false);
        Stage::resetInstance();
        Assets::resetInstance();
        TextureCache::resetInstance();
        FontAtlasCache::resetInstance();
        BitmapFontCache::resetInstance();
    }
    void TearDown() override {
        FontAtlasCache::resetInstance();
        BitmapFontCache::resetInstance();
        TextureCache::resetInstance();
        setLogEcho(true);
    }
};

TEST_F(LabelTest, TtfWrapsWithinTheWidthAndStacksLines) {
    const std::string text = "The quick brown fox jumps over the lazy dog and keeps running far away";
    // Given no box, the text stays on one line, and that label supplies the line height the
    // wrapped ones are measured against.
    auto one = Label::createWithTTF(text, kSans, 24);
    ASSERT_TRUE(one->isValid());
    EXPECT_EQ(one->getStringNumLines(), 1);
    float lineHeight = one->getLineHeight();
    EXPECT_GT(lineHeight, 24.0f);
    EXPECT_NEAR(one->getContentSize().height, lineHeight, 1.0f);

    for (float width : {120.0f, 200.0f, 333.0f}) {
        SCOPED_TRACE(width);
        // A height of 0 leaves the height to the text, so it must come out as lines x line height.
        // The width is kept as given, even when every line is narrower.
        auto l = Label::createWithTTF(text, kSans, 24, Size(width, 0), TextHAlignment::Center);
        int lines = l->getStringNumLines();
        EXPECT_GT(lines, 1);
        // Line widths must obey the limit strictly. The drawn ink gets a point of slack below,
        // because a glyph's outline may reach slightly past its advance.
        for (float w : l->getLineWidths())
            EXPECT_LE(w, width);
        EXPECT_EQ(l->getContentSize().width, width);
        EXPECT_NEAR(l->getContentSize().height, lines * lineHeight, 1.0f);
        Rect ink = l->getTextBounds();
        EXPECT_GE(ink.minX(), -1.0f);
        EXPECT_LE(ink.maxX(), width + 1.0f);
    }
    // A narrower box never gives fewer lines.
    auto narrow = Label::createWithTTF(text, kSans, 24, Size(120, 0));
    auto wide = Label::createWithTTF(text, kSans, 24, Size(333, 0));
    EXPECT_GT(narrow->getStringNumLines(), wide->getStringNumLines());
}

// On a screen with more pixels than points the glyphs are made at the screen's scale; the layout in
// points stays the same.
TEST_F(LabelTest, RasterScaleSharpensGlyphsWithoutChangingTheLayout) {
    const std::string text = "Level 12 complete";
    auto normal = Label::createWithTTF(text, kSans, 30, Size(150, 0));
    // Set after the first label is laid out, so normal has its glyphs at scale 1 and sharp at
    // scale 2.
    FontAtlasCache::instance().setRasterScale(2);
    auto sharp = Label::createWithTTF(text, kSans, 30, Size(150, 0));
    EXPECT_EQ(sharp->getStringNumLines(), normal->getStringNumLines());
    EXPECT_NEAR(sharp->getContentSize().height, normal->getContentSize().height, 1.0f);
    Rect a = normal->getTextBounds(), b = sharp->getTextBounds();
    EXPECT_NEAR(a.minX(), b.minX(), 1.0f);
    EXPECT_NEAR(a.maxX(), b.maxX(), 1.5f);
    EXPECT_NEAR(a.maxY(), b.maxY(), 1.0f);
    auto big = FontAtlasCache::instance().get(kSans, 30);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->getRasterScale(), 2);
    std::vector<ShapedGlyph> g;
    big->shapeLine("M", g);
    // Built directly and not through the cache, so the cache's scale of 2 does not apply to it.
    auto small = make<FontAtlas>(std::vector<std::string>{kSans}, 30.0f);
    std::vector<ShapedGlyph> g1;
    small->shapeLine("M", g1);
    // Glyph widths are in pixels, so the M doubles, give or take 2 for rounding: 25 wide at scale
    // 1 must be 48 to 52 wide here.
    EXPECT_NEAR(big->glyph(g[0].font, g[0].glyph).width, 2 * small->glyph(g1[0].font, g1[0].glyph).width, 2);
}

// Empty text has no lines and no height, while a break always opens a new line, even with nothing
// after it: "end\n" has 2 lines. A "\r\n" pair is a single break.
TEST_F(LabelTest, ExplicitLineBreaksAndEmptyLinesCount) {
    struct Case {
        const char* text;
        int lines;
    } cases[] = {{"", 0}, {"one", 1}, {"one\ntwo", 2}, {"one\n\nthree", 3}, {"a\r\nb", 2}, {"end\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto l = Label::createWithTTF(c.text, kSans, 20);
        EXPECT_EQ(l->getStringNumLines(), c.lines);
        EXPECT_NEAR(l->getContentSize().height, c.lines * l->getLineHeight(), 1.0f);
    }
}

TEST_F(LabelTest, AWordLongerThanTheLineIsCutBetweenCharacters) {
    auto l = Label::createWithTTF("Supercalifragilisticexpialidocious", kSans, 30, Size(100, 0));
    // With no space to break at, the word can only fit by being cut. Each piece must be within the
    // limit and none may be empty.
    EXPECT_GT(l->getStringNumLines(), 2);
    for (float w : l->getLineWidths()) {
        EXPECT_LE(w, 100.0f);
        EXPECT_GT(w, 0.0f);
    }
    // Every character is still drawn once.
    EXPECT_EQ(l->getGlyphCount(), std::string("Supercalifragilisticexpialidocious").size());
}

TEST_F(LabelTest, AlignmentPlacesLinesInsideTheBox) {
    const Size box(300, 200);
    auto left = Label::createWithTTF("Hi", kSans, 30, box, TextHAlignment::Left, TextVAlignment::Top);
    auto centre = Label::createWithTTF("Hi", kSans, 30, box, TextHAlignment::Center, TextVAlignment::Center);
    auto right = Label::createWithTTF("Hi", kSans, 30, box, TextHAlignment::Right, TextVAlignment::Bottom);
    for (auto* l : {left.get(), centre.get(), right.get()})
        EXPECT_EQ(l->getContentSize(), box);

    // y grows upwards, so text at the top has its maxY within one line height of 200, and text at
    // the bottom has its minY within one of 0.
    Rect a = left->getTextBounds(), b = centre->getTextBounds(), c = right->getTextBounds();
    EXPECT_LT(a.minX(), 5.0f);
    EXPECT_GT(a.maxY(), box.height - left->getLineHeight());
    EXPECT_NEAR(b.midX(), box.width / 2, 4.0f);
    // The vertical slack is wider because "Hi" has no descenders: its ink sits off the middle of
    // its line even when the line itself is centred.
    EXPECT_NEAR(b.midY(), box.height / 2, 8.0f);
    EXPECT_NEAR(c.maxX(), box.width, 4.0f);
    EXPECT_LT(c.minY(), right->getLineHeight());

    // Changing the alignment moves the glyphs without changing the size.
    left->setHorizontalAlignment(TextHAlignment::Right);
    EXPECT_NEAR(left->getTextBounds().maxX(), box.width, 4.0f);
    EXPECT_EQ(left->getContentSize(), box);
}

TEST_F(LabelTest, ContentSizeFollowsTheString) {
    auto l = Label::createWithTTF("Short", kBold, 40);
    Size s1 = l->getContentSize();
    l->setString("A much longer text than before");
    Size s2 = l->getContentSize();
    // The size must be recomputed by setString alone, with no frame drawn between. The height
    // stays equal because both strings fill one line.
    EXPECT_GT(s2.width, s1.width * 2);
    EXPECT_EQ(s2.height, s1.height);
    l->setString("");
    // There is no fixed box here, so empty text shrinks the label to nothing in both directions.
    EXPECT_EQ(l->getContentSize(), Size());
    EXPECT_EQ(l->getGlyphCount(), 0u);
}

TEST_F(LabelTest, MissingOrCorruptFontIsLoggedOnceAndDrawsNothing) {
    engine_test::TempDir dir;
    std::string garbage = dir.write("garbage.ttf", "this is not a font at all");
    // Two ways to fail: a path that does not exist, and a file that exists but is no font.
    for (const std::string& font : {std::string("/no/such/font.ttf"), garbage}) {
        SCOPED_TRACE(font);
        LogCapture logs;
        auto a = Label::createWithTTF("Hello", font, 20);
        auto b = Label::createWithTTF("World", font, 20, Size(100, 40));
        EXPECT_FALSE(a->isValid());
        EXPECT_EQ(a->getContentSize(), Size());
        // A box that was asked for is kept even without a font, so whatever is placed around the
        // label does not move. Without a box the size is zero.
        EXPECT_EQ(b->getContentSize(), Size(100, 40));
        EXPECT_EQ(a->getGlyphCount(), 0u);
        b->setString("still nothing");
        // Two labels and a later setString all need the font, yet one message is logged: the
        // failure is remembered and not reported on every use.
        EXPECT_EQ(logs.count("Label: cannot load font"), 1);
    }
}

TEST_F(LabelTest, DefaultFontAndFallbacksFillMissingCharacters) {
    auto& cache = FontAtlasCache::instance();
    // The list is tried in order, so a missing first entry must not make the label invalid.
    cache.setDefaultFonts({"/no/such/default.ttf", kSans});
    auto l = Label::createWithSystemFont("Default font", "Default", 20);
    EXPECT_TRUE(l->isValid());
    EXPECT_GT(l->getContentSize().width, 50.0f);

    // Comes after the default font checks, so those still run on a machine without the CJK font.
    if (!std::filesystem::exists(kCjk)) GTEST_SKIP() << "no CJK font installed";
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // two ideographs DejaVu lacks
    // Made outside the cache with one font and no fallbacks, to prove that DejaVu itself lacks the
    // first ideograph, U+4E2D.
    auto alone = make<FontAtlas>(std::vector<std::string>{kSans}, 20.0f);
    EXPECT_FALSE(alone->hasCodepoint(0x4E2D));
    cache.setFallbackFonts({kCjk});
    auto withFallback = cache.get(kSans, 20);
    ASSERT_TRUE(withFallback);
    EXPECT_TRUE(withFallback->hasCodepoint(0x4E2D));
    std::vector<ShapedGlyph> glyphs;
    withFallback->shapeLine("A" + chinese, glyphs);
    ASSERT_EQ(glyphs.size(), 3u);
    // font is the place in the chain: 0 is the font asked for, 1 the first fallback. One line can
    // mix both.
    EXPECT_EQ(glyphs[0].font, 0);
    EXPECT_EQ(glyphs[1].font, 1);
    EXPECT_EQ(glyphs[2].font, 1);
}

TEST_F(LabelTest, CjkTextWrapsBetweenCharacters) {
    if (!std::filesystem::exists(kCjk)) GTEST_SKIP() << "no CJK font installed";
    // Twelve ideographs without a space; punctuation stays with the character before it.
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "\xE4\xB8\xAD";
    text += "\xE3\x80\x82";  // ideographic full stop
    auto l = Label::createWithTTF(text, kCjk, 20, Size(90, 0));
    // An ideograph at size 20 is about 20 wide, so four fit into 90 and twelve need three lines.
    // The full stop may force a fourth, hence "at least".
    EXPECT_GE(l->getStringNumLines(), 3);
    for (float w : l->getLineWidths())
        EXPECT_LE(w, 90.0f);
}

TEST_F(LabelTest, ArabicIsShapedRightToLeft) {
    // "salaam": four letters that join; shaped, they are not the isolated forms and read right to left.
    const std::string salaam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
    auto atlas = FontAtlasCache::instance().get(kSans, 30);
    ASSERT_TRUE(atlas);
    std::vector<ShapedGlyph> joined, isolated;
    atlas->shapeLine(salaam, joined);
    // Four letters may give three glyphs, since Arabic fonts commonly join lam and alef into one.
    ASSERT_GE(joined.size(), 3u);
    // Visual order: the first letter (cluster 0) is the rightmost glyph.
    EXPECT_EQ(joined.back().cluster, 0u);
    // A cluster is the byte offset of the glyph's text. Each letter takes two bytes, so from left
    // to right the offsets fall from 6 to 0; joined letters share one.
    for (size_t i = 1; i < joined.size(); ++i)
        EXPECT_GE(joined[i - 1].cluster, joined[i].cluster);
    atlas->shapeLine("\xD8\xB3", isolated);  // seen alone
    ASSERT_EQ(isolated.size(), 1u);
    EXPECT_NE(joined.back().glyph, isolated[0].glyph)
        << "the initial form should differ from the isolated one";

    // A Latin word inside Arabic keeps its own left-to-right order.
    std::vector<ShapedGlyph> mixed;
    // The Arabic takes bytes 0 to 7 and the space byte 8, so O is 9 and K is 10: rising offsets
    // inside a line that otherwise falls.
    atlas->shapeLine(salaam + " OK", mixed);
    ASSERT_GE(mixed.size(), 2u);
    // Right-to-left line: "OK" comes first from the left, O before K.
    EXPECT_LT(mixed[0].cluster, mixed[1].cluster);

    // Spaces between scripts stay between them: "OK <arabic> go" reads left to right with one space
    // on each side of the Arabic word (byte 11 is the space before "go").
    std::vector<ShapedGlyph> ltr;
    atlas->shapeLine("OK " + salaam + " go", ltr);
    ASSERT_GE(ltr.size(), 8u);
    size_t g = 0;
    // Finds the "g" of "go" at byte 12: "OK " is 0 to 2, the Arabic 3 to 10, the second space 11.
    // The glyph just left of it must be that space.
    while (g < ltr.size() && ltr[g].cluster != 12)
        ++g;
    // Must hold before the next checks: with g at 0, g - 1 would wrap round to a huge index.
    ASSERT_GT(g, 0u);
    ASSERT_LT(g, ltr.size());
    EXPECT_EQ(ltr[g - 1].cluster, 11u);
    EXPECT_EQ(ltr[2].cluster, 2u);
}

// Mixed-direction lines in the order the reader sees them, left to right: each glyph stands for the
// character its cluster starts with (Arabic letters that do not form ligatures, so one glyph each).
std::string visualOrder(FontAtlas& atlas, const std::string& text) {
    std::vector<ShapedGlyph> glyphs;
    atlas.shapeLine(text, glyphs);
    std::string seen;
    for (const ShapedGlyph& g : glyphs) {
        size_t i = g.cluster, start = g.cluster;
        nextCodepoint(text, i);
        seen += text.substr(start, i - start);
    }
    return seen;
}

// The characters of a UTF-8 string in reverse order.
std::string reversed(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        nextCodepoint(text, i);
        chars.push_back(text.substr(start, i - start));
    }
    std::string out;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        out += *it;
    return out;
}

TEST_F(LabelTest, NumbersAndLatinInsideArabicKeepTheirOwnOrder) {
    auto atlas = FontAtlasCache::instance().get(kSans, 30);
    ASSERT_TRUE(atlas);
    const std::string hello = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // "marhaba", no ligature
    const std::string level = "\xD8\xAF\xD8\xB1\xD8\xAC\xD8\xA9";          // "daraja"
    const std::string back = reversed(hello), levelBack = reversed(level);
    struct Case {
        const char* name;
        std::string text, seen;
    };
    const Case cases[] = {
        // A level title: the number reads 01 and 10, not reversed, left of the Arabic word.
        {"two digits", level + " 01", "01 " + levelBack},
        {"ten", level + " 10", "10 " + levelBack},
        {"number first", "03 " + level, levelBack + " 03"},
        {"digits between words", hello + " 12 " + level, levelBack + " 12 " + back},
        // A Latin word with its number stays one left-to-right piece.
        {"latin and number", hello + " OK 12", "OK 12 " + back},
        {"latin, number, arabic", hello + " Level 3 " + level, levelBack + " Level 3 " + back},
        // A Latin line keeps its order, the Arabic word inside it reads right to left.
        {"arabic in latin", "Level 5 " + hello + " go", "Level 5 " + back + " go"},
        {"arabic with digits in latin", "Go " + level + " 42!", "Go 42 " + levelBack + "!"},
        // Brackets around a number after Arabic belong to the Arabic: mirrored, they close on its left.
        {"brackets", "Go: " + hello + " (12)", "Go: )12( " + back},
        {"digits only", "2024", "2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visualOrder(*atlas, c.text), c.seen);
    }
}

TEST_F(LabelTest, BitmapFontMetricsKerningAndWrapping) {
    auto l = Label::createWithBMFont(kTiny, "AB");
    ASSERT_TRUE(l->isValid());
    // Each capital advances 12 and a line is 18 high, so "AB" is 24 x 18. "AV" is 24 - 2 = 22
    // wide, and two lines are 36 high.
    EXPECT_EQ(l->getContentSize(), Size(24, 18));
    l->setString("AV");  // kerned by -2
    EXPECT_EQ(l->getContentSize().width, 22);
    l->setString("AB\nC");
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(l->getContentSize(), Size(24, 36));

    // HELLO is 5 x 12 = 60 wide, a space 8: the two words only fit side by side from 128.
    auto wrapped = Label::createWithBMFont(kTiny, "HELLO WORLD", TextHAlignment::Center, 100);
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    // The 100 is only a limit: the size is that of the widest line, 60. A TrueType label given a
    // box width keeps the full width instead.
    EXPECT_EQ(wrapped->getContentSize(), Size(60, 36));
    auto fits = Label::createWithBMFont(kTiny, "HELLO WORLD", TextHAlignment::Center, 128);
    EXPECT_EQ(fits->getStringNumLines(), 1);
    // 60 + 8 + 60 = 128 is exactly the limit, and a line that just fits is not broken.
    EXPECT_EQ(fits->getContentSize().width, 128);

    // A character the font lacks takes no room and draws nothing.
    auto lower = Label::createWithBMFont(kTiny, "AxB");
    EXPECT_EQ(lower->getContentSize().width, 24);
    EXPECT_EQ(lower->getGlyphCount(), 2u);
}

TEST_F(LabelTest, BrokenBitmapFontsAreLoggedOnce) {
    engine_test::TempDir dir;
    struct Case {
        const char* name;
        // A std::string with an explicit length, because the binary case starts with a null byte
        // that would end a C string. Empty text means that the file is never written.
        std::string text;
    } cases[] = {
        {"missing.fnt", ""},
        {"nocommon.fnt",
         "info face=\"x\" size=10\npage id=0 file=\"x.png\"\nchar id=65 x=0 y=0 width=4 height=4\n"},
        {"nochars.fnt", "common lineHeight=10 base=8\npage id=0 file=\"x.png\"\n"},
        {"binary.fnt", std::string("\x00\x01\x02\xff garbage", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.text.empty() ? dir.file(c.name) : dir.write(c.name, c.text);
        LogCapture logs;
        auto a = Label::createWithBMFont(path, "AB");
        // A second label on the same path must not log again, which is why the count below is 1
        // and not 2.
        auto b = Label::createWithBMFont(path, "CD");
        EXPECT_FALSE(a->isValid());
        EXPECT_EQ(a->getContentSize(), Size());
        EXPECT_EQ(logs.count("Label: bitmap font"), 1);
    }
}

TEST_F(LabelTest, BitmapFontParsesQuotedFieldsAndPages) {
    BitmapFont f;
    std::string text =
        "info face=\"My Font\" size=-20 bold=0\n"
        "common lineHeight=24 base=19 scaleW=128 scaleH=64 pages=2\n"
        "page id=1 file=\"second page.png\"\n"
        "page id=0 file=\"first.png\"\n"
        "chars count=2\n"
        "char id=65 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=6 page=1 chnl=15\n"
        "char id=bogus x=1\n"
        "kerning first=65 second=65 amount=-3\n";
    // The second argument is put in front of each page file name. Pages are ordered by id and not
    // by their place in the text, so page 0 comes first although it is listed second.
    ASSERT_TRUE(f.parse(text, "fonts/"));
    EXPECT_EQ(f.getFace(), "My Font");
    // The sign of the size is dropped: -20 reads as 20.
    EXPECT_EQ(f.getFontSize(), 20);
    EXPECT_EQ(f.getLineHeight(), 24);
    EXPECT_EQ(f.getBase(), 19);
    ASSERT_EQ(f.getPageFiles().size(), 2u);
    EXPECT_EQ(f.getPageFiles()[0], "fonts/first.png");
    EXPECT_EQ(f.getPageFiles()[1], "fonts/second page.png");
    ASSERT_NE(f.getChar('A'), nullptr);
    EXPECT_EQ(f.getChar('A')->xOffset, -1);
    EXPECT_EQ(f.getChar('A')->page, 1);
    // The char line with a bad id is skipped without failing the parse, and the count comes from
    // the lines read, not from "chars count=2".
    EXPECT_EQ(f.getCharCount(), 1u);
    EXPECT_EQ(f.getKerning('A', 'A'), -3);
    // A pair without a kerning line gives 0, so callers need no separate test for it.
    EXPECT_EQ(f.getKerning('A', 'B'), 0);
}

TEST_F(LabelTest, MalformedUtf8NeverBreaksLayout) {
    // Bytes that never occur in UTF-8, sequences cut off after one or two bytes, and a null inside
    // the text. The last needs its explicit length to keep the "b".
    const std::string bad[] = {"\xff\xfe", "abc\xe4", "\xc3", "ok\xe2\x82", std::string("a\0b", 3)};
    for (const std::string& s : bad) {
        // The narrow limits make the bad bytes pass through line breaking too. What the text looks
        // like is left open; only a sane height is asked for.
        auto ttf = Label::createWithTTF(s, kSans, 20, Size(50, 0));
        auto bm = Label::createWithBMFont(kTiny, s, TextHAlignment::Left, 30);
        EXPECT_GE(ttf->getContentSize().height, 0);
        EXPECT_GE(bm->getContentSize().height, 0);
    }
}

// Golden images: a wrapped, centred, coloured multi-line text of each kind, drawn headless.
TEST_F(LabelTest, GoldenTtfAndBitmapFontLabels) {
    testutil::HeadlessGL gl(256, 128);
    ASSERT_TRUE(gl.ok()) << gl.error();

    auto root = make<Node>();
    auto ttf = Label::createWithTTF("Roll the ball\nthrough every level and collect the stars", kBold, 18,
                                    Size(220, 0), TextHAlignment::Center);
    ttf->setColor(Color3B{255, 200, 40});
    ttf->setPosition(Vec2(128, 84));
    root->addChild(ttf);
    auto bm = Label::createWithBMFont(kTiny, "HELLO WORLD\nAV 42!", TextHAlignment::Center, 100);
    bm->setColor(Color3B{90, 200, 255});
    bm->setOpacity(220);
    bm->setPosition(Vec2(128, 24));
    root->addChild(bm);
    // Checked apart from the picture, so that a change in wrapping is reported as such. Each text
    // has one explicit break and one line too wide for its limit: "HELLO WORLD" needs 128 and gets
    // 100.
    EXPECT_EQ(ttf->getStringNumLines(), 3);
    EXPECT_EQ(bm->getStringNumLines(), 3);

    engine::Image img = gl.render(*root, Color4F(0.1f, 0.1f, 0.15f, 1));
    EXPECT_TRUE(testutil::matchesGolden(img, "label_ttf_and_bmfont"));
    // The text is one batch per font page: two draw calls.
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 2u);
}

// Golden image: right-to-left lines with numbers and Latin words in them, and Arabic inside a Latin line.
TEST_F(LabelTest, GoldenMixedDirectionLinesWithNumbers) {
    testutil::HeadlessGL gl(320, 160);
    ASSERT_TRUE(gl.ok()) << gl.error();
    const std::string level = "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD9\x89";  // "al-mustawa"
    const std::string hello = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
    const std::string lines[] = {
        level + " 01",
        level + " 10",
        hello + " Tumbo 3 " + level + " 75",
        "Level 42: " + hello + " (12)",
    };
    auto root = make<Node>();
    float y = 140;
    for (const std::string& text : lines) {
        auto l = Label::createWithTTF(text, kSans, 20);
        ASSERT_TRUE(l->isValid());
        l->setPosition(Vec2(160, y));
        root->addChild(l);
        y -= 36;
    }
    engine::Image img = gl.render(*root, Color4F(0.1f, 0.1f, 0.15f, 1));
    EXPECT_TRUE(testutil::matchesGolden(img, "label_bidi_numbers"));
}

// A label whose font failed leaves the rest of the frame intact.
TEST_F(LabelTest, BrokenLabelDrawsNothingButTheFrameGoesOn) {
    testutil::HeadlessGL gl(64, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    auto root = make<Node>();
    auto broken = Label::createWithTTF("nothing", "/no/such.ttf", 20);
    broken->setPosition(Vec2(32, 16));
    root->addChild(broken);
    // Added after the broken label and at the same place, so it is drawn only if the failed one
    // did not stop the walk through the children.
    auto fine = Label::createWithBMFont(kTiny, "OK");
    fine->setPosition(Vec2(32, 16));
    root->addChild(fine);
    engine::Image img = gl.render(*root);
    ASSERT_FALSE(img.empty());
    int lit = 0;
    // Counts pixels whose first channel is bright; the comparison adds 1 or 0. More than 20 of the
    // 2048 must be lit, enough to tell text from a blank frame without needing a golden.
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            lit += img.pixel(x, y)[0] > 128;
    EXPECT_GT(lit, 20);
}

// A fallback font is opened when a text first needs a character the fonts before it lack, not before, and
// then serves that character; a fallback that cannot be read is passed over.
TEST_F(LabelTest, FallbackFontsOpenWhenATextFirstNeedsThem) {
    const std::string cjk = std::string(TUMBO_ASSET_DIR) + "/Fonts/FontsMedium/Script_CJK.ttc";
    if (!std::filesystem::exists(cjk)) GTEST_SKIP() << "no CJK font in the built assets";
    auto atlas = make<FontAtlas>(std::vector<std::string>{kSans, "/no/such.ttf", cjk}, 24.0f);
    ASSERT_TRUE(atlas->isValid());
    std::vector<ShapedGlyph> glyphs;
    atlas->shapeLine("Play again", glyphs);
    EXPECT_EQ(atlas->loadedFontCount(), 1u);
    atlas->shapeLine("\xe5\x86\x8d\xe7\x8e\xa9", glyphs);  // two CJK characters
    EXPECT_EQ(atlas->loadedFontCount(), 2u);
    ASSERT_FALSE(glyphs.empty());
    for (const ShapedGlyph& g : glyphs)
        EXPECT_EQ(g.font, 2) << "the CJK font keeps its place in the list";
    EXPECT_TRUE(atlas->hasCodepoint(0x518D));
    // Two atlases of one font at two sizes, one of them dropped: the other still draws.
    auto big = make<FontAtlas>(std::vector<std::string>{cjk}, 40.0f);
    {
        auto small = make<FontAtlas>(std::vector<std::string>{cjk}, 12.0f);
        ASSERT_TRUE(small->isValid());
    }
    ASSERT_TRUE(big->isValid());
    big->shapeLine("\xe5\x86\x8d", glyphs);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_GT(big->glyph(glyphs[0].font, glyphs[0].glyph).width, 0);
}

}  // namespace
