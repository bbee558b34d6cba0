#include "tools/make_assets/atlas.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace tools {

namespace {

// Transparent pixels kept between frames and along the texture's border, so that filtering at a
// frame's edge does not pick up its neighbour.
constexpr int kPad = 2;

// Position of a frame's top left corner in the texture. The frame itself is borrowed, not owned.
struct Placed {
    const FrameSpec* f;
    int x, y;
};

// Shelf packing: tallest frames first, rows left to right. Answers false when they do not fit.
bool shelfPack(const std::vector<const FrameSpec*>& order, int texW, int texH, std::vector<Placed>& out) {
    // A failed try leaves part of a layout behind, so every call starts from an empty one.
    out.clear();
    int x = kPad, y = kPad, rowH = 0;
    for (const FrameSpec* f : order) {
        // Too wide for any row, so wrapping cannot help. A 32 pixel texture takes frames up to 28
        // wide. Passing this test also means a frame at the start of a row never wraps again.
        if (f->w + 2 * kPad > texW) return false;
        if (x + f->w + kPad > texW) {
            // Since the caller sorts by height, the first frame of a row sets its height. With
            // texW 64 and frames of 30 by 20, the first lands at x 2 and the next would need 34 +
            // 30 + 2 = 66, so it moves to x 2, y 24.
            y += rowH + kPad;
            x = kPad;
            rowH = 0;
        }
        if (y + f->h + kPad > texH) return false;
        out.push_back({f, x, y});
        x += f->w + kPad;
        rowH = std::max(rowH, f->h);
    }
    return true;
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

// Escapes text between tags, where quotes may stay as they are. Going character by character keeps
// the inserted ampersands from being escaped again.
std::string xmlEscape(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '&')
            r += "&amp;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else
            r += c;
    }
    return r;
}

}  // namespace

bool makeDirs(const std::string& path) {
    // The error code is tested rather than the return value, because create_directories also
    // returns false when the directory already exists.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends as they are on every platform. If the file cannot be opened, the
    // write does nothing and the stream tests false.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

namespace {

void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xff);
}

void putChunk(std::string& out, const char* type, const std::string& body) {
    put32(out, uint32_t(body.size()));
    std::string typed = std::string(type, 4) + body;
    out += typed;
    put32(out, uint32_t(libdeflate_crc32(0, typed.data(), typed.size())));
}

}  // namespace

// The game's pictures as 8-bit RGBA PNGs whose rows use only the None, Sub and Up filters (each row the
// one that leaves the smallest bytes): the game undoes those in a plain pass at load, where the Paeth filter
// a general writer also picks costs a data-dependent step per byte. Colours are un-premultiplied as cairo's
// own writer does, so the pixels are the same either way.
bool writeSurfacePng(cairo_surface_t* surface, const std::string& path) {
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int srcStride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    if (!src || w <= 0 || h <= 0) return false;
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> rgba(stride * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(srcStride));
        uint8_t* out = rgba.data() + size_t(y) * stride;
        for (int x = 0; x < w; ++x, out += 4) {
            const uint32_t p = in[x];
            const uint32_t a = p >> 24;
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            out[0] = uint8_t((((p >> 16) & 0xff) * 255 + a / 2) / a);
            out[1] = uint8_t((((p >> 8) & 0xff) * 255 + a / 2) / a);
            out[2] = uint8_t(((p & 0xff) * 255 + a / 2) / a);
            out[3] = uint8_t(a);
        }
    }
    std::vector<uint8_t> raw((stride + 1) * size_t(h));
    std::vector<uint8_t> trial[3] = {std::vector<uint8_t>(stride), std::vector<uint8_t>(stride),
                                     std::vector<uint8_t>(stride)};
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba.data() + size_t(y) * stride;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        long cost[3] = {0, 0, 0};
        for (size_t i = 0; i < stride; ++i) {
            const uint8_t left = i >= 4 ? row[i - 4] : 0, above = up ? up[i] : 0;
            trial[0][i] = row[i];
            trial[1][i] = uint8_t(row[i] - left);
            trial[2][i] = uint8_t(row[i] - above);
            for (int f = 0; f < 3; ++f)
                cost[f] += std::abs(int(int8_t(trial[f][i])));
        }
        const int best = cost[1] < cost[0] ? (cost[2] < cost[1] ? 2 : 1) : (cost[2] < cost[0] ? 2 : 0);
        uint8_t* dst = raw.data() + size_t(y) * (stride + 1);
        dst[0] = uint8_t(best);
        std::memcpy(dst + 1, trial[best].data(), stride);
    }
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    if (!c) return false;
    std::string idat(libdeflate_zlib_compress_bound(c, raw.size()), '\0');
    const size_t packed = libdeflate_zlib_compress(c, raw.data(), raw.size(), idat.data(), idat.size());
    libdeflate_free_compressor(c);
    if (packed == 0) return false;
    idat.resize(packed);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", idat);
    putChunk(png, "IEND", {});
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(png.data(), std::streamsize(png.size()));
    return bool(f);
}

bool writePicture(const std::string& path, int w, int h, const Painter& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr, w, h);
    cairo_destroy(cr);
    bool ok = writeSurfacePng(s, path);
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
    return ok;
}

AtlasResult writeAtlas(const std::string& dir, const std::string& name, std::vector<FrameSpec> frames,
                       int maxSide) {
    AtlasResult res;
    std::vector<const FrameSpec*> order;
    std::set<std::string> seen;
    for (const FrameSpec& f : frames) {
        if (f.w <= 0 || f.h <= 0 || !seen.insert(f.name).second) continue;
        order.push_back(&f);
    }
    std::stable_sort(order.begin(), order.end(), [](const FrameSpec* a, const FrameSpec* b) {
        return a->h != b->h ? a->h > b->h : a->w > b->w;
    });

    // Smallest power-of-two texture that holds everything; frames that never fit are dropped (and
    // reported) rather than failing the whole build.
    // The smallest power-of-two texture (squarer first on ties) that holds everything; frames that
    // never fit are dropped (and reported) rather than failing the whole build.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 32; w <= maxSide; w *= 2)
        for (int h = 32; h <= maxSide; h *= 2)
            sizes.emplace_back(w, h);
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        long aa = long(a.first) * a.second, bb = long(b.first) * b.second;
        if (aa != bb) return aa < bb;
        return std::max(a.first, a.second) < std::max(b.first, b.second);
    });
    std::vector<Placed> placed;
    int texW = 0, texH = 0;
    for (;;) {
        for (auto [tw, th] : sizes)
            if (shelfPack(order, tw, th, placed)) {
                texW = tw;
                texH = th;
                break;
            }
        if (texW || order.empty()) break;
        std::fprintf(stderr, "make_assets: %s: frame %s does not fit, dropped\n", name.c_str(),
                     order.back()->name.c_str());
        order.pop_back();
        ++res.dropped;
    }
    if (texW == 0) texW = texH = 32;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, texW, texH);
    cairo_t* cr = cairo_create(surface);
    for (const Placed& p : placed) {
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_rectangle(cr, 0, 0, p.f->w, p.f->h);
        cairo_clip(cr);
        cairo_new_path(cr);
        if (p.f->paint) p.f->paint(cr, p.f->w, p.f->h);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    std::string png = dir + "/" + name + ".png";
    bool ok = writeSurfacePng(surface, png);
    cairo_surface_destroy(surface);

    // Frames listed by name so the file is stable from run to run.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.f->name < b.f->name; });
    std::string xml;
    xml.reserve(placed.size() * 400 + 1024);
    xml +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const Placed& p : placed) {
        const FrameSpec& f = *p.f;
        std::string size = "{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}";
        xml += "    <key>" + xmlEscape(f.name) + "</key>\n    <dict>\n";
        xml += "      <key>frame</key>\n      <string>" + rectText(p.x, p.y, f.w, f.h) + "</string>\n";
        xml += "      <key>offset</key>\n      <string>{0,0}</string>\n";
        xml += "      <key>rotated</key>\n      <false/>\n";
        xml += "      <key>sourceColorRect</key>\n      <string>" + rectText(0, 0, f.w, f.h) + "</string>\n";
        xml += "      <key>sourceSize</key>\n      <string>" + size + "</string>\n    </dict>\n";
    }
    xml += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    xml += "    <key>format</key>\n    <integer>2</integer>\n";
    xml += "    <key>realTextureFileName</key>\n    <string>" + xmlEscape(name) + ".png</string>\n";
    xml += "    <key>size</key>\n    <string>{" + std::to_string(texW) + "," + std::to_string(texH) +
           "}</string>\n";
    xml += "    <key>textureFileName</key>\n    <string>" + xmlEscape(name) + ".png</string>\n";
    xml += "  </dict>\n</dict>\n</plist>\n";
    ok = writeTextFile(dir + "/" + name + ".plist", xml) && ok;
    if (!ok) std::fprintf(stderr, "make_assets: cannot write atlas %s\n", name.c_str());
    res.ok = ok;
    res.width = texW;
    res.height = texH;
    return res;
}

}  // namespace tools
