/*
 * Lays frames out in one texture, draws them with Cairo and writes the PNG together with a plist
 * that says where each frame lies. writeAtlas filters and sorts the frames, tries texture sizes in
 * shelfPack until one holds them, then paints and describes each placed frame. The packing works
 * with pointers into writeAtlas's own copy of the frames, so that vector must not change after
 * they are taken. The remaining functions are small helpers that report failure through their bool
 * result.
 */
#include "tools/make_assets/atlas.h"

#include <algorithm>
#include <cstdio>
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

bool writePicture(const std::string& path, int w, int h, const Painter& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // Unlike a frame in writeAtlas, the painter is called without a check, so it must not be
    // empty.
    paint(cr, w, h);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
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
        // The size is tested first, so an empty frame does not claim its name and a later one with
        // the same name and a real size is still kept.
        if (f.w <= 0 || f.h <= 0 || !seen.insert(f.name).second) continue;
        order.push_back(&f);
    }
    // Equal sizes keep their input order, so the same input gives the same layout.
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
    // For equal areas the shorter long side wins: 64x64 comes before 32x128, though both have 4096
    // pixels.
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        long aa = long(a.first) * a.second, bb = long(b.first) * b.second;
        if (aa != bb) return aa < bb;
        return std::max(a.first, a.second) < std::max(b.first, b.second);
    });
    std::vector<Placed> placed;
    // A width of 0 means no size has fitted yet; the loop below uses it as its stop signal.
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
    // Reached with 0 only if maxSide is below 32, which leaves no sizes to try. An empty frame
    // list already fits the first size, 32x32.
    if (texW == 0) texW = texH = 32;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, texW, texH);
    cairo_t* cr = cairo_create(surface);
    for (const Placed& p : placed) {
        cairo_save(cr);
        // Moves the origin to the frame's corner, so painters draw from 0,0 without knowing their
        // place. The restore undoes this before the next frame.
        cairo_translate(cr, p.x, p.y);
        cairo_rectangle(cr, 0, 0, p.f->w, p.f->h);
        cairo_clip(cr);
        cairo_new_path(cr);
        // A frame without a painter stays transparent but keeps its place and its plist entry.
        if (p.f->paint) p.f->paint(cr, p.f->w, p.f->h);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    std::string png = dir + "/" + name + ".png";
    bool ok = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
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
    // Frames are stored whole, neither trimmed nor turned, so the offset is zero and the source
    // size equals the frame size.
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
    // The write stands before the && so the plist is written even if the PNG failed. Dropped
    // frames do not clear ok; they are only counted in the result.
    ok = writeTextFile(dir + "/" + name + ".plist", xml) && ok;
    if (!ok) std::fprintf(stderr, "make_assets: cannot write atlas %s\n", name.c_str());
    res.ok = ok;
    res.width = texW;
    res.height = texH;
    return res;
}

}  // namespace tools
