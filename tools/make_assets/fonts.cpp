// Fonts: the shipped DejaVu TrueType files, copied where the labels look for them, and the two
// bitmap title fonts drawn from DejaVu Sans Bold with FreeType in the BMFont text format.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/make_assets/atlas.h"
#include "tools/make_assets/jobs.h"

namespace tools {

namespace {

// Absolute paths to the installed fonts, read when the tool runs. The bold file is both copied and
// used to draw the title fonts.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Overwriting lets the tool run again over its old output. copy_file creates no directories,
    // so the target's directory must exist by then.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        std::fprintf(stderr, "make_assets: cannot copy %s to %s: %s\n", from.c_str(), to.c_str(),
                     ec.message().c_str());
    return !ec;
}

// One letter, copied out of FreeType so it outlives the face. left and top place the widened
// picture relative to the pen and the baseline, with top counted upwards. A space has w and h of 0
// and only an advance.
struct Glyph {
    unsigned code;
    int w = 0, h = 0, left = 0, top = 0, advance = 0;
    std::vector<unsigned char> fill, edge;  // alpha of the letter and of its outline, w x h
    int x = 0, y = 0;                       // place on the page
};

// Latin (with the accented letters of the European languages) and Cyrillic, plus typographic
// punctuation the strings use.
std::vector<unsigned> charset() {
    // The ranges rise without overlapping, so no code appears twice. The gap from 127 to 159 holds
    // control codes, which have no picture.
    std::vector<unsigned> c;
    for (unsigned i = 32; i < 127; ++i)
        c.push_back(i);
    for (unsigned i = 160; i < 384; ++i)
        c.push_back(i);
    for (unsigned i = 0x400; i < 0x460; ++i)
        c.push_back(i);
    for (unsigned i : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x201Eu, 0x2026u, 0x20ACu})
        c.push_back(i);
    return c;
}

// name becomes the stem of both the .png and the .fnt file; the colours are red, green and blue
// from 0 to 1.
struct Style {
    const char* name;
    double fill[3], edge[3];
};

// Renders every letter with FreeType, derives its outline, packs the letters on one page and
// writes the page and its description. Both files come from the same glyph list, so positions in
// the .fnt match the picture.
bool makeBitmapFont(const Paths& p, const Style& style) {
    constexpr int kSize = 48, kEdge = 3, kPad = 2, kPageW = 1024;
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    if (FT_New_Face(lib, kDejaVuBold, 0, &face)) {
        std::fprintf(stderr, "make_assets: cannot open %s\n", kDejaVuBold);
        FT_Done_FreeType(lib);
        return false;
    }
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, kSize);
    // FreeType gives these metrics in 64ths of a pixel, hence the shift by 6. The line grows by 6
    // pixels because the outline sticks out 3 above and 3 below.
    int ascender = int(face->size->metrics.ascender >> 6),
        lineHeight = int(face->size->metrics.height >> 6) + 2 * kEdge;
    std::vector<Glyph> glyphs;
    for (unsigned code : charset()) {
        FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the font's "missing" glyph, so codes the font lacks are left out instead of
        // being drawn as a box. The space is kept regardless, for its advance.
        if (index == 0 && code != 32) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
        // The slot belongs to the face and is overwritten by the next load, so its pixels have to
        // be copied in this round.
        FT_GlyphSlot g = face->glyph;
        Glyph gl;
        gl.code = code;
        gl.advance = int(g->advance.x >> 6);
        int bw = int(g->bitmap.width), bh = int(g->bitmap.rows);
        if (bw > 0 && bh > 0) {
            // The outline is the letter widened by kEdge pixels (a round max filter).
            gl.w = bw + 2 * kEdge;
            // A bitmap of 20 by 30 becomes 26 by 36. Its corner moves 3 left and 3 up, so the
            // letter itself stays where it was.
            gl.h = bh + 2 * kEdge;
            gl.left = g->bitmap_left - kEdge;
            gl.top = g->bitmap_top + kEdge;
            gl.fill.assign(size_t(gl.w * gl.h), 0);
            gl.edge.assign(size_t(gl.w * gl.h), 0);
            // The letter is copied 3 pixels in from each side. Source rows are stepped by pitch,
            // since they may be longer than the visible width.
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x)
                    gl.fill[size_t((y + kEdge) * gl.w + x + kEdge)] =
                        g->bitmap.buffer[y * g->bitmap.pitch + x];
            for (int y = 0; y < gl.h; ++y)
                for (int x = 0; x < gl.w; ++x) {
                    unsigned char m = 0;
                    for (int dy = -kEdge; dy <= kEdge; ++dy)
                        for (int dx = -kEdge; dx <= kEdge; ++dx) {
                            // The disc's limit is 9 + 1 = 10, so the offset 3,1 counts and 3,2,
                            // with 13, does not. The extra 1 keeps the disc from having
                            // single-pixel tips.
                            if (dx * dx + dy * dy > kEdge * kEdge + 1) continue;
                            int sx = x + dx, sy = y + dy;
                            // Near the border the disc reaches past the picture, where there is
                            // nothing to read.
                            if (sx < 0 || sy < 0 || sx >= gl.w || sy >= gl.h) continue;
                            m = std::max(m, gl.fill[size_t(sy * gl.w + sx)]);
                        }
                    gl.edge[size_t(y * gl.w + x)] = m;
                }
        }
        glyphs.push_back(std::move(gl));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    // Shelf-pack the glyphs on one page.
    int x = kPad, y = kPad, rowH = 0;
    // Letters are placed in code order, not by height, so each row is as tall as its tallest
    // letter. At x 1000 a letter 26 wide would need 1028 pixels and starts a new row.
    for (Glyph& g : glyphs) {
        if (x + g.w + kPad > kPageW) {
            x = kPad;
            y += rowH + kPad;
            rowH = 0;
        }
        g.x = x;
        g.y = y;
        x += g.w + kPad;
        rowH = std::max(rowH, g.h);
    }
    // Doubling from 64 keeps the height a power of two: 300 used rows give a page of 512.
    int pageH = 64;
    while (pageH < y + rowH + kPad)
        pageH *= 2;

    std::string png = std::string(style.name) + ".png";
    bool ok = writePicture(p.fonts() + "/" + png, kPageW, pageH, [&](cairo_t* cr, int, int) {
        cairo_surface_t* s = cairo_get_target(cr);
        // Pixels are written directly, so Cairo must first finish any pending drawing.
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (const Glyph& g : glyphs)
            for (int yy = 0; yy < g.h; ++yy)
                for (int xx = 0; xx < g.w; ++xx) {
                    // The outline shows only where the letter leaves room. With f 0.5 and e 1,
                    // alpha is 1 and the colour is an even mix: for "titles" green is 0.5 + 0.1 =
                    // 0.6, stored as 153.
                    double f = g.fill[size_t(yy * g.w + xx)] / 255.0,
                           e = g.edge[size_t(yy * g.w + xx)] / 255.0;
                    // Letter over outline, premultiplied as Cairo stores it.
                    double a = f + e * (1 - f);
                    double r = style.fill[0] * f + style.edge[0] * e * (1 - f);
                    double gg = style.fill[1] * f + style.edge[1] * e * (1 - f);
                    double b = style.fill[2] * f + style.edge[2] * e * (1 - f);
                    uint32_t px = (uint32_t(a * 255 + 0.5) << 24) | (uint32_t(r * 255 + 0.5) << 16) |
                                  (uint32_t(gg * 255 + 0.5) << 8) | uint32_t(b * 255 + 0.5);
                    *reinterpret_cast<uint32_t*>(data + (g.y + yy) * stride + (g.x + xx) * 4) = px;
                }
        // Tells Cairo the pixels changed behind its back, so that it does not rely on anything
        // cached.
        cairo_surface_mark_dirty(s);
    });

    std::string fnt;
    fnt += "info face=\"DejaVu Sans Bold\" size=" + std::to_string(kSize) +
           " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" +
           std::to_string(kPad) + "," + std::to_string(kPad) + "\n";
    // The baseline moves down by the outline's 3 pixels. With an ascender of 45 and a letter top
    // of 35, base is 48, the widened top 38 and yoffset 10.
    fnt += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(ascender + kEdge) +
           " scaleW=" + std::to_string(kPageW) + " scaleH=" + std::to_string(pageH) + " pages=1 packed=0\n";
    fnt += "page id=0 file=\"" + png + "\"\n";
    fnt += "chars count=" + std::to_string(glyphs.size()) + "\n";
    // Letters without a picture get zeros for position and yoffset, leaving just their advance.
    for (const Glyph& g : glyphs) {
        char line[256];
        std::snprintf(
            line, sizeof line,
            "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
            g.code, g.w ? g.x : 0, g.w ? g.y : 0, g.w, g.h, g.left, g.w ? ascender + kEdge - g.top : 0,
            g.advance);
        fnt += line;
    }
    return writeTextFile(p.fonts() + "/" + style.name + ".fnt", fnt) && ok;
}

}  // namespace

// Only queues the work. The jobs capture p by value, so they do not depend on the caller's object,
// and each writes files of its own.
void addFontJobs(const Paths& p, std::vector<Job>& jobs) {
    jobs.push_back([p] {
        bool ok = copyFile(kDejaVu, p.fonts() + "/DejaVuSans.ttf");
        // The copy stands before the && so that one failure does not stop the rest, and each
        // failing file gets its own message.
        ok = copyFile(kDejaVuBold, p.fonts() + "/DejaVuSans-Bold.ttf") && ok;
        // The labels ask for their faces by these paths; DejaVu stands in for both.
        ok = copyFile(kDejaVuBold, p.out + "/Fonts/TTF/SharkSoftBites.ttf") && ok;
        ok = copyFile(kDejaVuBold, p.out + "/Fonts/TTF/Roboto-Black.ttf") && ok;
        return ok;
    });
    // "titles": white letters edged in the menus' red; "titlesInv": the inverse.
    jobs.push_back([p] { return makeBitmapFont(p, {"titles", {1, 1, 1}, {0.8, 0.2, 0.2}}); });
    jobs.push_back([p] { return makeBitmapFont(p, {"titlesInv", {0.8, 0.2, 0.2}, {1, 1, 1}}); });
}

}  // namespace tools
