// Level art follows the level: each level file is read and every element that shows a sprite is drawn
// from its body's own shapes (polygons and chains filled and edged, circles from their radius), placed
// so that the sprite's anchor ("dx", "dy") falls on the body's origin. What the player sees is then
// what the ball touches. Missing or broken level files give an empty (but valid) level atlas.

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <set>

#include "game/mechanisms/water_scale.h"
#include "tools/make_assets/art_table.h"
#include "tools/make_assets/atlas.h"
#include "tools/make_assets/jobs.h"
#include "tools/make_assets/paint.h"

namespace tools {

namespace {

constexpr double kUnit = 1.6;  // points per level-file unit
constexpr double kMargin = 4;  // room for the outline around the shapes
constexpr double kPi = 3.14159265358979323846;

struct Pt {
    double x, y;  // points, y down (as in the file)
};

struct Shape {
    enum Kind { Circle, Chain, Polygon } kind;
    std::vector<Pt> pts;
    double r = 0;
    bool closed = false;
};

enum Style { kEarth, kWood, kCrate, kStone, kWheelStyle, kSteel, kWater, kPlain };

struct ElementArt {
    std::string frame;
    std::vector<Shape> shapes;
    Style style = kPlain;
    Rgb color{0.7, 0.7, 0.7};
    double ox = 0, oy = 0;  // the body origin inside the whole picture
    int w = 0, h = 0;       // the whole picture
    bool waves = false;     // a water: also the surface frames name_0001..
    bool generic = false;   // a generic body's picture: needed before the script adds its atlases
    int vol = 1;            // the volume's material for ground and plain bodies
};

double num(const pugi::xml_node& n, const char* a) {
    return std::strtod(n.attribute(a).value(), nullptr);
}

bool hasPrefix(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

Style styleFor(const std::string& name) {
    auto has = [&](const char* k) { return name.find(k) != std::string::npos; };
    // A water mill is a wheel that stands in the water, not water.
    if (hasPrefix(name, "water") && !has("Mill")) return kWater;
    if (has("land") || has("ground") || has("body_") || has("rampa") || has("Rampa") || has("hill"))
        return kEarth;
    if (has("box") || has("Box") || has("cargo") || has("Cargo") || has("crate")) return kCrate;
    if (has("ball") || has("Ball") || has("sphere") || has("stone")) return kStone;
    if (has("wheel") || has("Wheel") || has("gear") || has("Gear") || has("roundWood") || has("mill") ||
        has("Mill") || has("cross"))
        return kWheelStyle;
    if (has("steel") || has("lift") || has("hammer") || has("trolley") || has("cabine") || has("press") ||
        has("move"))
        return kSteel;
    if (has("wood") || has("plank") || has("bridge") || has("board") || has("stumb") || has("beam") ||
        has("plane") || has("Plane") || has("plat") || has("Plat") || has("step") || has("stopper") ||
        has("swing") || has("post") || has("pedestal") || has("keeper") || has("jump") || has("basket") ||
        has("link") || has("hide") || has("rope"))
        return kWood;
    return kPlain;
}

Rgb colorFor(Style s, const std::string& name) {
    switch (s) {
        case kEarth:
            return hexColor(0x8d6e63);
        case kWood:
            return hexColor(0xc8874a);
        case kCrate:
            return hexColor(0xd7a05a);
        case kStone:
            return hexColor(0x9e9e9e);
        case kWheelStyle:
            return hexColor(0x8d6e63);
        case kSteel:
            return hexColor(0x90a4ae);
        case kWater:
            return hexColor(0x2196f3);
        default: {
            static const unsigned palette[] = {0x7e57c2, 0x26a69a, 0xef5350, 0x5c6bc0, 0xffa726, 0x8d6e63};
            unsigned h = 0;
            for (char c : name)
                h = h * 31 + unsigned(char(c));
            return hexColor(palette[h % 6]);
        }
    }
}

// The ground of the factory (steel floor plates), of space (moon rock) and of the caves (dark stone).
Rgb groundColor(int vol) {
    return hexColor(vol == 3 ? 0x5f6a73 : vol == 4 ? 0x7d7896 : 0x5d4a40);
}

// The shapes of a body element, in points relative to its origin (y down).
std::vector<Shape> readShapes(const pugi::xml_node& e, int vol) {
    std::vector<Shape> shapes;
    long geom = std::strtol(e.attribute("geom").value(), nullptr, 10);
    if (geom == 0) {
        double d = std::atof(e.child("radius").text().get());
        if (d > 0) shapes.push_back({Shape::Circle, {}, d * kUnit * 0.5, true});
    } else if (geom == 1) {
        Shape s{Shape::Chain, {}, 0, false};
        for (pugi::xml_node v : e.children())
            if (v.type() == pugi::node_element) s.pts.push_back({num(v, "x") * kUnit, num(v, "y") * kUnit});
        s.closed = s.pts.size() > 2 && vol != 4;
        if (s.pts.size() >= 2) shapes.push_back(std::move(s));
    } else if (geom == 2) {
        for (pugi::xml_node poly : e.children()) {
            if (poly.type() != pugi::node_element) continue;
            Shape s{Shape::Polygon, {}, 0, true};
            for (pugi::xml_node v : poly.children())
                if (v.type() == pugi::node_element)
                    s.pts.push_back({num(v, "x") * kUnit, num(v, "y") * kUnit});
            if (s.pts.size() >= 3) shapes.push_back(std::move(s));
        }
    }
    return shapes;
}

// Size of the picture so that the origin sits at the anchor (dx, dy): dx from the left, dy from the
// bottom. Shapes on the wrong side of an anchor at an edge are cut off (and logged).
void fitPicture(ElementArt& a, double dx, double dy, double longLen, const std::string& where) {
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    bool any = false;
    auto grow = [&](double x0, double y0, double x1, double y1) {
        if (!any) minx = x0, maxx = x1, miny = y0, maxy = y1, any = true;
        minx = std::min(minx, x0), maxx = std::max(maxx, x1), miny = std::min(miny, y0),
        maxy = std::max(maxy, y1);
    };
    for (const Shape& s : a.shapes) {
        if (s.kind == Shape::Circle) grow(-s.r, -s.r, s.r, s.r);
        for (const Pt& p : s.pts)
            grow(p.x, p.y, p.x, p.y);
    }
    minx -= kMargin, maxx += kMargin, miny -= kMargin, maxy += kMargin;
    dx = std::clamp(dx, 0.0, 1.0), dy = std::clamp(dy, 0.0, 1.0);
    double w = 0, h = 0;
    if (dx <= 0.001)
        w = maxx;
    else if (dx >= 0.999)
        w = -minx;
    else
        w = std::max(-minx / dx, maxx / (1 - dx));
    // y down in the picture: the origin is (1 - dy) h from the top.
    if (dy <= 0.001)
        h = -miny;
    else if (dy >= 0.999)
        h = maxy;
    else
        h = std::max(-miny / (1 - dy), maxy / dy);
    if (longLen > 0) w = longLen;
    bool cut = (dx <= 0.001 && minx < -kMargin - 1) || (dx >= 0.999 && maxx > kMargin + 1) ||
               (dy <= 0.001 && maxy > kMargin + 1) || (dy >= 0.999 && miny < -kMargin - 1);
    if (cut)
        std::fprintf(stderr, "make_assets: %s: %s: shapes reach past the anchor at the edge; cut off\n",
                     where.c_str(), a.frame.c_str());
    int maxW = longLen > 0 ? 1 << 20 : kMaxAtlasSide - 8, maxH = kMaxAtlasSide - 8;
    a.w = std::clamp(int(std::ceil(w)), 4, maxW);
    a.h = std::clamp(int(std::ceil(h)), 4, maxH);
    a.ox = dx * a.w;
    a.oy = (1 - dy) * a.h;
}

void shapePath(cairo_t* cr, const Shape& s) {
    if (s.kind == Shape::Circle) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, s.r, 0, 2 * kPi);
        return;
    }
    for (size_t i = 0; i < s.pts.size(); ++i)
        if (i == 0)
            cairo_move_to(cr, s.pts[i].x, s.pts[i].y);
        else
            cairo_line_to(cr, s.pts[i].x, s.pts[i].y);
    if (s.closed) cairo_close_path(cr);
}

// ----- water -----
// The water is see-through, so what floats in it (drawn behind it) shows its wet part: light blue under the
// surface deepening to dark blue at the bottom, with faint light streaks.
void paintWaterBody(cairo_t* cr, const Shape& s) {
    double x0, y0, x1, y1;
    shapePath(cr, s);
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_pattern_t* depth = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(depth, 0, 0.36, 0.70, 0.96, 0.50);
    cairo_pattern_add_color_stop_rgba(depth, std::min(1.0, 60 / std::max(1.0, y1 - y0)), 0.16, 0.47, 0.84,
                                      0.62);
    cairo_pattern_add_color_stop_rgba(depth, 1, 0.05, 0.22, 0.52, 0.78);
    cairo_set_source(cr, depth);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(depth);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_line_width(cr, 2);
    for (double y = y0 + 22, k = 0; y < y1 - 6; y += 26, ++k) {
        cairo_new_path(cr);
        for (double x = x0 + std::fmod(k * 37, 90); x < x1; x += 140) {
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 15, y - 3, x + 30, y + 3, x + 45, y);
        }
        setColor(cr, {1, 1, 1}, 0.16);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

// One frame of the animated surface: a pale band with a white crest along the top of the water, its swell
// moved by the frame (the animation plays 1 to 10 and back, so the swell sways to and fro).
void paintWaterSurface(cairo_t* cr, const ElementArt& a, int waveFrame) {
    double top = 1e9, left = 1e9, right = -1e9;
    for (const Shape& s : a.shapes)
        for (const Pt& p : s.pts)
            top = std::min(top, p.y), left = std::min(left, p.x), right = std::max(right, p.x);
    if (top > 1e8) return;
    const double ph = waveFrame * 2 * kPi / 10;
    auto crest = [&](double x) {
        return top + 3 + 2.5 * std::sin(x / 17 + ph) + 1.2 * std::sin(x / 7 - 2 * ph);
    };
    cairo_move_to(cr, left, crest(left));
    for (double x = left; x <= right; x += 2)
        cairo_line_to(cr, x, crest(x));
    cairo_line_to(cr, right, crest(right));
    cairo_line_to(cr, right, top + 13);
    cairo_line_to(cr, left, top + 13);
    cairo_close_path(cr);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, top, 0, top + 13);
    cairo_pattern_add_color_stop_rgba(band, 0, 0.80, 0.92, 1.0, 0.95);
    cairo_pattern_add_color_stop_rgba(band, 1, 0.55, 0.80, 0.98, 0.0);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    cairo_move_to(cr, left, crest(left));
    for (double x = left; x <= right; x += 2)
        cairo_line_to(cr, x, crest(x));
    cairo_set_line_width(cr, 2);
    setColor(cr, {1, 1, 1}, 0.9);
    cairo_stroke(cr);
}

// The whole picture of an element; waveFrame > 0 draws its water surface frame instead.
// A few marks scattered by a fixed rule over a box, so the same level draws the same picture every build.
template <class F>
void scatter(double x0, double y0, double x1, double y1, double every, F&& mark) {
    unsigned h = 2166136261u;
    for (double y = y0 + every * 0.5; y < y1; y += every)
        for (double x = x0 + every * 0.5; x < x1; x += every) {
            h = (h ^ unsigned(x * 7 + y * 13)) * 16777619u;
            const double jx = double(h % 1000) / 1000 - 0.5, jy = double((h / 1000) % 1000) / 1000 - 0.5;
            mark(x + jx * every * 0.6, y + jy * every * 0.6, h);
        }
}

// Inside the shape's clip: the volume's ground marks and the rim the ball rolls on.
void paintGround(cairo_t* cr, const Shape& s, int vol) {
    double x0, y0, x1, y1;
    shapePath(cr, s);
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    if (vol == 3) {
        // Floor plates: seams every 96 points, a rivet at each plate's corners, a hazard-striped rim.
        for (double x = x0 + 96; x < x1; x += 96)
            cairo_move_to(cr, x, y0), cairo_line_to(cr, x, y1);
        for (double y = y0 + 96; y < y1; y += 96)
            cairo_move_to(cr, x0, y), cairo_line_to(cr, x1, y);
        setColor(cr, {0, 0, 0}, 0.25);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (double y = y0 + 12; y < y1; y += 96)
            for (double x = x0 + 12; x < x1; x += 96) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 3, 0, 2 * kPi);
            }
        setColor(cr, {1, 1, 1}, 0.3);
        cairo_fill(cr);
        shapePath(cr, s);
        cairo_set_line_width(cr, 22);  // half of it inside the clip: an 11-point band
        setColor(cr, hexColor(0xf9a825));
        cairo_stroke_preserve(cr);
        const double dash[] = {16, 16};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);  // round caps would close the gaps between stripes
        setColor(cr, hexColor(0x263238));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        return;
    }
    // Space's craters, the caves' stones.
    scatter(x0, y0, x1, y1, vol == 4 ? 110 : 70, [&](double x, double y, unsigned h) {
        const double r = vol == 4 ? 10 + h % 18 : 6 + h % 10;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        setColor(cr, {0, 0, 0}, vol == 4 ? 0.18 : 0.22);
        cairo_fill_preserve(cr);
        setColor(cr, {1, 1, 1}, vol == 4 ? 0.12 : 0.06);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    shapePath(cr, s);
    cairo_set_line_width(cr, 14);
    setColor(cr, hexColor(vol == 4 ? 0xb39ddb : 0x8d6e63));
    cairo_stroke(cr);
}

void paintElement(cairo_t* cr, const ElementArt& a, int waveFrame) {
    cairo_translate(cr, a.ox, a.oy);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (waveFrame > 0) {
        paintWaterSurface(cr, a, waveFrame);
        return;
    }
    for (const Shape& s : a.shapes) {
        cairo_new_path(cr);
        shapePath(cr, s);
        if (s.kind == Shape::Chain && !s.closed) {
            // An open edge chain: a thick outlined ledge.
            cairo_set_line_width(cr, 10);
            setColor(cr, {0.17, 0.17, 0.19});
            cairo_stroke_preserve(cr);
            cairo_set_line_width(cr, 5);
            setColor(cr, a.style != kEarth ? a.color
                         : a.vol == 3      ? hexColor(0xf9a825)
                         : a.vol == 4      ? hexColor(0xb39ddb)
                         : a.vol == 5      ? hexColor(0x8d6e63)
                                           : hexColor(0x7cb342));
            cairo_stroke(cr);
            continue;
        }
        if (a.style == kWater) {
            paintWaterBody(cr, s);
            continue;
        }
        fillAndOutline(cr, a.color);
        // Inner marks by material, clipped to the shape.
        cairo_save(cr);
        shapePath(cr, s);
        cairo_clip(cr);
        if (a.style == kEarth && a.vol >= 3) {
            paintGround(cr, s, a.vol);
        } else if (a.style == kEarth) {
            shapePath(cr, s);
            cairo_set_line_width(cr, 14);
            setColor(cr, hexColor(0x7cb342));
            cairo_stroke(cr);
        } else if (a.style == kSteel) {
            // Riveted plate: a rivet in each corner of its box and a light bevel along the top.
            double x0, y0, x1, y1;
            shapePath(cr, s);
            cairo_path_extents(cr, &x0, &y0, &x1, &y1);
            cairo_new_path(cr);
            const double inset = std::min(10.0, std::min(x1 - x0, y1 - y0) / 4);
            for (double y : {y0 + inset, y1 - inset})
                for (double x : {x0 + inset, x1 - inset}) {
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, x, y, std::max(1.5, inset * 0.3), 0, 2 * kPi);
                }
            setColor(cr, {0, 0, 0}, 0.35);
            cairo_fill(cr);
            cairo_move_to(cr, x0, y0 + 3), cairo_line_to(cr, x1, y0 + 3);
            setColor(cr, {1, 1, 1}, 0.35);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        } else if (a.style == kWood || a.style == kCrate) {
            double x0, y0, x1, y1;
            shapePath(cr, s);
            cairo_path_extents(cr, &x0, &y0, &x1, &y1);
            cairo_new_path(cr);
            bool tall = (y1 - y0) > (x1 - x0) * 1.5;
            for (double f = 0.33; f < 1; f += 0.33) {
                if (tall)
                    cairo_move_to(cr, x0 + (x1 - x0) * f, y0), cairo_line_to(cr, x0 + (x1 - x0) * f, y1);
                else
                    cairo_move_to(cr, x0, y0 + (y1 - y0) * f), cairo_line_to(cr, x1, y0 + (y1 - y0) * f);
            }
            if (a.style == kCrate)
                cairo_move_to(cr, x0, y0), cairo_line_to(cr, x1, y1), cairo_move_to(cr, x1, y0),
                    cairo_line_to(cr, x0, y1);
            setColor(cr, {0, 0, 0}, 0.22);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        } else if (a.style == kWheelStyle && s.kind == Shape::Circle) {
            for (int i = 0; i < 6; ++i) {
                cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, s.r * std::cos(i * kPi / 3), s.r * std::sin(i * kPi / 3));
            }
            setColor(cr, {0, 0, 0}, 0.35);
            cairo_set_line_width(cr, std::max(2.0, s.r * 0.08));
            cairo_stroke(cr);
        } else if (s.kind == Shape::Circle) {  // a highlight shows which way is up on a rolling ball
            cairo_new_sub_path(cr);
            cairo_arc(cr, -s.r * 0.35, -s.r * 0.35, s.r * 0.25, 0, 2 * kPi);
            setColor(cr, {1, 1, 1}, 0.35);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    if (a.shapes.empty()) {  // a sprite without a body of its own: a plain labelled panel
        cairo_translate(cr, -a.ox, -a.oy);
        roundedRect(cr, 3, 3, a.w - 6, a.h - 6, 8);
        fillAndOutline(cr, a.color, 0.9);
    }
}

int levelVolume(int n) {
    return (n - 1) / 15 + 1;
}

bool skipElement(const std::string& name, int vol) {
    static const std::set<std::string> fixed = {"frame",      "frameLeft", "frameRight", "checkPoints",
                                                "viewPoints", "joints",    "playerBall", "bossBox",
                                                "ground",     "Player"};
    if (fixed.count(name)) return true;
    static const std::regex generated("(star|precipice)[0-9]+");
    if (std::regex_match(name, generated)) return true;
    if (vol == 3 && std::regex_match(name, std::regex("link[0-9]+"))) return true;  // chain links use "chain"
    return false;
}

// Reads level n and describes the pictures its elements need.
std::vector<std::shared_ptr<ElementArt>> readLevelArt(const Paths& p, int n) {
    std::vector<std::shared_ptr<ElementArt>> out;
    char file[64];
    std::snprintf(file, sizeof file, "/Physics/level_%02d.xml", n);
    std::string path = p.source + file;
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_file(path.c_str());
    if (!res) {
        if (res.status != pugi::status_file_not_found)
            std::fprintf(stderr, "make_assets: %s: %s (drawing what parsed)\n", path.c_str(),
                         res.description());
        if (!doc.first_child()) return out;
    }
    int vol = levelVolume(n);
    pugi::xml_node root = doc.first_child();
    std::set<std::string> shared = sharedFramesForVolume(vol), taken;
    auto consider = [&](const pugi::xml_node& e, bool ownNameOnly) {
        std::string name = e.name();
        if (skipElement(name, vol)) return;
        std::string frame = name;
        bool bodyOnly = false;
        // Only generic bodies and decor read "image"; platforms name their picture in "graph"; every
        // other element shows the picture of its own name (or one its script names, drawn from the
        // element of that name).
        bool generic = hasPrefix(name, "body_") || hasPrefix(name, "decor_");
        if (const char* img = e.attribute("image").value(); generic && *img)
            frame = img;
        else if (const char* g = e.attribute("graph").value(); *g)
            frame = g;
        else if (hasPrefix(name, "body_"))
            bodyOnly = true;  // a generic body without an image has no sprite
        if (bodyOnly) return;
        bool decor = hasPrefix(name, "decor_");
        if (decor && vol == 4 && frame != "decor_5") frame += "_0001";
        if (ownNameOnly != (frame == name)) return;
        if (shared.count(frame) || taken.count(frame)) return;
        taken.insert(frame);
        auto a = std::make_shared<ElementArt>();
        a->frame = frame;
        a->shapes = readShapes(e, vol);
        if (styleFor(frame) == kWater) {
            // Some levels show their water enlarged: drawn smaller by as much, it covers its body on screen.
            const double f = waterSpriteScale(n, name);
            for (Shape& s : a->shapes) {
                for (Pt& p : s.pts)
                    p.x /= f, p.y /= f;
                s.r /= f;
            }
        }
        // Level 26 shows its pool as two mirrored halves (its script flips a second copy of the picture
        // beside the first): the picture is the pool's left half, with no margin at the seam.
        const bool halved = n == 26 && name == "water1";
        double seam = 0;
        if (halved) {
            for (const Shape& s : a->shapes)
                for (const Pt& p : s.pts)
                    seam = std::max(seam, p.x / 2);
            for (Shape& s : a->shapes)
                for (Pt& p : s.pts)
                    p.x = std::min(p.x, seam);
        }
        a->style = styleFor(frame);
        a->color = colorFor(a->style, frame);
        a->vol = vol;
        // The factory is built of steel: what would be a painted panel elsewhere is a riveted plate.
        if (vol == 3 && a->style == kPlain) a->style = kSteel, a->color = colorFor(kSteel, frame);
        if (a->style == kEarth && vol >= 3) a->color = groundColor(vol);
        a->waves = a->style == kWater && hasPrefix(name, "water") && !a->shapes.empty();
        a->generic = generic;
        double longLen = e.attribute("long") ? num(e, "long") * kUnit : 0;
        if (a->shapes.empty()) {
            // A sprite without shapes (decor, covers): a panel of a size its name suggests.
            bool stairs = frame.find("stairs") != std::string::npos;
            a->w = stairs ? 128 : 96;
            a->h = stairs ? 32 : 64;
            if (longLen > 0) a->w = int(longLen);
            a->ox = num(e, "dx") * a->w;
            a->oy = (1 - num(e, "dy")) * a->h;
        } else {
            fitPicture(*a, num(e, "dx"), num(e, "dy"), longLen, path);
            if (halved && seam > 0) a->w = int(std::ceil(seam));
        }
        out.push_back(a);
    };
    // Elements named like their picture first, so that one of them defines a shared picture.
    for (pugi::xml_node e : root.children())
        if (e.type() == pugi::node_element) consider(e, true);
    for (pugi::xml_node e : root.children())
        if (e.type() == pugi::node_element) consider(e, false);
    return out;
}

}  // namespace

std::string levelArtAtlas(int n) {
    char buf[32];
    // As the game's own list: the large pieces of space and the caves fill one texture after a few levels.
    if ((n >= 1 && n <= 29) || (n >= 31 && n <= 45) || (n >= 46 && n <= 59) || (n >= 61 && n <= 75)) {
        std::snprintf(buf, sizeof buf, "Level_%02d", n);
        return buf;
    }
    if (n == 30) return "Volume_02a";
    std::snprintf(buf, sizeof buf, "Volume_%02d", levelVolume(n));
    return buf;
}

std::vector<FrameSpec> levelArtFrames(const Paths& p, int n) {
    std::vector<FrameSpec> frames;
    for (const auto& a : readLevelArt(p, n)) {
        if (a->w > kMaxAtlasSide - 8) {
            // A long sprite: the first piece under its own name, then name + "a", "b", ... placed
            // 2046.5 points apart (level 11's land1 is always two extra pieces, the second 1024 back).
            bool level11Land = n == 11 && a->frame == "land1";
            int extra = level11Land ? 2 : int(a->w / 2048);
            for (int i = 0; i <= extra; ++i) {
                double off = 2046.5 * i - (level11Land && i == 2 ? 1024 : 0);
                int pw = std::clamp(int(std::ceil(a->w - off)), 4, 2048);
                std::string name = i == 0 ? a->frame : a->frame + char('a' + i - 1);
                frames.push_back({name, std::min(pw, 2048), a->h, [a, off](cairo_t* cr, int, int) {
                                      cairo_translate(cr, -off, 0);
                                      paintElement(cr, *a, 0);
                                  }});
            }
            continue;
        }
        frames.push_back({a->frame, a->w, a->h, [a](cairo_t* cr, int, int) { paintElement(cr, *a, 0); }});
        if (a->waves)
            for (int k = 1; k <= 10; ++k)
                frames.push_back({numberedFrame(a->frame, k), a->w, a->h,
                                  [a, k](cairo_t* cr, int, int) { paintElement(cr, *a, k); }});
    }
    return frames;
}

void addLevelArtJobs(const Paths& p, std::vector<Job>& jobs) {
    // The extra atlases the level scripts load; the level's pieces are spread over them in order so
    // that no texture grows past the limit.
    static const std::set<std::string> extras = {
        "Level_01a", "Level_02a", "Level_03a", "Level_03b", "Level_04a", "Level_05a", "Level_06a",
        "Level_06b", "Level_07a", "Level_07b", "Level_08a", "Level_08b", "Level_09a", "Level_10a",
        "Level_11a", "Level_12a", "Level_13a", "Level_14a", "Level_01w", "Level_03w", "Level_05w",
        "Level_06w", "Level_07w", "Level_09w", "Level_10w", "Level_11w", "Level_12w", "Level_13w",
        "Level_14w", "Level_17w", "Level_18w", "Level_19w", "Level_21w", "Level_23w", "Level_24w",
        "Level_25w", "Level_26w", "Level_28w", "Level_29w"};
    for (int n = 1; n <= 75; ++n) {
        std::string own = levelArtAtlas(n);
        if (!hasPrefix(own, "Level_")) continue;
        jobs.push_back([p, n, own] {
            std::vector<FrameSpec> frames = levelArtFrames(p, n);
            // The level builds its generic bodies before its script adds the extra atlases, so their
            // pictures stay in the level's own atlas, whatever room is left there.
            std::set<std::string> early;
            for (const auto& a : readLevelArt(p, n))
                if (a->generic) early.insert(a->frame);
            std::vector<std::string> spill = {own};
            for (const char* suffix : {"a", "b"})
                if (extras.count(own + suffix)) spill.push_back(own + suffix);
            std::string water = extras.count(own + "w") ? own + "w" : own;
            std::vector<std::vector<FrameSpec>> parts(spill.size());
            std::vector<FrameSpec> waterFrames;
            std::vector<double> area(spill.size(), 0);
            const double budget = 0.6 * kMaxAtlasSide * kMaxAtlasSide;
            for (FrameSpec& f : frames) {
                bool isWater = hasPrefix(f.name, "water");
                if (isWater && water != own) {
                    waterFrames.push_back(std::move(f));
                    continue;
                }
                size_t k = 0;
                while (!early.count(f.name) && k + 1 < spill.size() && area[k] + double(f.w) * f.h > budget)
                    ++k;
                area[k] += double(f.w) * f.h;
                parts[k].push_back(std::move(f));
            }
            bool ok = true;
            for (size_t k = 0; k < spill.size(); ++k)
                ok = writeAtlas(p.graphics(), spill[k], std::move(parts[k]), kMaxLevelAtlasSide).ok && ok;
            if (water != own)
                ok = writeAtlas(p.graphics(), water, std::move(waterFrames), kMaxLevelAtlasSide).ok && ok;
            return ok;
        });
    }
}

}  // namespace tools
