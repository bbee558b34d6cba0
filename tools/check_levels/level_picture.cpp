#include "tools/check_levels/level_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "game/actors/player.h"
#include "game/level/level.h"
#include "game/mechanisms/water.h"
#include "physics/body_record.h"
#include "tools/check_levels/level_check.h"
#include "tools/check_levels/level_geometry.h"

namespace check_levels {
namespace {

// Picture size: a level is drawn at one pixel per point unless that makes it wider than this, so the widest
// levels stay a picture an image viewer opens at once.
constexpr double kMaxWidthPx = 6000;
constexpr double kMaxHeightPx = 3000;
// Room drawn around the frame, so what pokes out of it shows (points).
constexpr double kMarginPt = 160;
// Bodies far outside are not followed further than this past the frame (points); the check lists them.
constexpr double kMaxReachPt = 1024;
constexpr double kHeaderPx = 92;
constexpr double kLeftPx = 44, kBottomPx = 30, kRightPx = 16;

struct Rgb {
    double r, g, b;
};
constexpr Rgb kPaper{0.97, 0.97, 0.95};
constexpr Rgb kOutside{0.86, 0.86, 0.84};
constexpr Rgb kGrid{0.80, 0.82, 0.85};
constexpr Rgb kGridMajor{0.62, 0.65, 0.70};
constexpr Rgb kInk{0.12, 0.12, 0.14};
constexpr Rgb kStatic{0.55, 0.45, 0.35};
constexpr Rgb kKinematic{0.25, 0.50, 0.85};
constexpr Rgb kDynamic{0.95, 0.60, 0.15};
constexpr Rgb kSensor{0.20, 0.70, 0.35};
constexpr Rgb kWater{0.15, 0.55, 0.95};
constexpr Rgb kBall{0.88, 0.20, 0.45};
constexpr Rgb kSpriteBox{0.60, 0.30, 0.75};
constexpr Rgb kCheck{0.10, 0.55, 0.25};
constexpr Rgb kStar{1.00, 0.78, 0.05};
constexpr Rgb kExit{0.85, 0.10, 0.10};
constexpr Rgb kView{0.00, 0.60, 0.65};
constexpr Rgb kFrame{0.10, 0.10, 0.10};

void color(cairo_t* cr, Rgb c, double a = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

class Painter {
  public:
    Painter(Level& level, const LevelReport& report) : level_(level), report_(report) {}
    bool draw(const std::string& path, std::string& error);

  private:
    // Level points to pixels.
    double px(double x) const { return kLeftPx + (x - area_.minX()) * scale_; }
    double py(double y) const { return kHeaderPx + (area_.maxY() - y) * scale_; }
    double mx(float metres) const { return px(metres * PTM_RATIO); }
    double my(float metres) const { return py(metres * PTM_RATIO); }

    void chooseArea();
    void grid();
    void frame();
    void bodies();
    void body(const b2Body* b);
    void sprites();
    void checkPoints();
    void stars();
    void exit();
    void viewPoints();
    void header();
    void text(double x, double y, const std::string& s, double size, Rgb c, bool bold = false);
    void label(double x, double y, const std::string& s, Rgb c);
    void starShape(double x, double y, double r);

    Level& level_;
    const LevelReport& report_;
    cairo_t* cr_ = nullptr;
    engine::Rect area_;
    double scale_ = 1;
    int width_ = 0, height_ = 0;
};

void Painter::chooseArea() {
    const engine::Rect& b = level_.bounds;
    double x0 = b.minX() - kMarginPt, x1 = b.maxX() + kMarginPt;
    double y0 = b.minY() - kMarginPt, y1 = b.maxY() + kMarginPt;
    // The exit line sits past the frame's right edge.
    x1 = std::max(x1, double(level_.winX) + kMarginPt * 0.5);
    for (b2Body* body = level_.world->get().GetBodyList(); body; body = body->GetNext()) {
        // The side walls reach high above the frame to keep a flying ball in; they need no room of their own.
        if (body == level_.frameLeft || body == level_.frameRight) continue;
        b2AABB box;
        if (!bodyBounds(body, box)) continue;
        x0 = std::min(x0, std::max(double(box.lowerBound.x * PTM_RATIO), b.minX() - kMaxReachPt));
        x1 = std::max(x1, std::min(double(box.upperBound.x * PTM_RATIO), b.maxX() + kMaxReachPt));
        y0 = std::min(y0, std::max(double(box.lowerBound.y * PTM_RATIO), b.minY() - kMaxReachPt));
        y1 = std::max(y1, std::min(double(box.upperBound.y * PTM_RATIO), b.maxY() + kMaxReachPt));
    }
    area_ = engine::Rect(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
    scale_ = std::min({1.0, kMaxWidthPx / area_.size.width, kMaxHeightPx / area_.size.height});
    width_ = int(std::ceil(kLeftPx + area_.size.width * scale_ + kRightPx));
    height_ = int(std::ceil(kHeaderPx + area_.size.height * scale_ + kBottomPx));
    // The legend needs its width even for a one-screen level.
    width_ = std::max(width_, 1100);
}

void Painter::text(double x, double y, const std::string& s, double size, Rgb c, bool bold) {
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    color(cr_, c);
    cairo_move_to(cr_, x, y);
    cairo_show_text(cr_, s.c_str());
}

// A small label on a pale plate, readable over any body.
void Painter::label(double x, double y, const std::string& s, Rgb c) {
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr_, 11);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    cairo_set_source_rgba(cr_, 1, 1, 1, 0.8);
    cairo_rectangle(cr_, x - 2, y - e.height - 3, e.x_advance + 4, e.height + 6);
    cairo_fill(cr_);
    text(x, y, s, 11, c, true);
}

void Painter::grid() {
    // Outside the frame a shade darker: the camera never shows it.
    color(cr_, kOutside);
    cairo_paint(cr_);
    const engine::Rect& b = level_.bounds;
    color(cr_, kPaper);
    cairo_rectangle(cr_, px(b.minX()), py(b.maxY()), b.size.width * scale_, b.size.height * scale_);
    cairo_fill(cr_);

    const double step = PTM_RATIO;  // one metre
    const long i0 = long(std::floor(area_.minX() / step)), i1 = long(std::ceil(area_.maxX() / step));
    const long j0 = long(std::floor(area_.minY() / step)), j1 = long(std::ceil(area_.maxY() / step));
    cairo_set_line_width(cr_, 1);
    for (long i = i0; i <= i1; ++i) {
        const bool major = i % 5 == 0;
        color(cr_, major ? kGridMajor : kGrid, major ? 0.9 : 0.6);
        const double x = std::round(px(i * step)) + 0.5;
        cairo_move_to(cr_, x, kHeaderPx);
        cairo_line_to(cr_, x, height_ - kBottomPx);
        cairo_stroke(cr_);
        if (major) {
            char s[48];
            // Metres, and the file's x for the same place: what the author types.
            std::snprintf(s, sizeof s, "%ld m  x %.0f", i, i * step / kFileUnit);
            text(x + 2, height_ - kBottomPx + 13, s, 10, kInk);
        }
    }
    const float H = level_.units().H;
    for (long j = j0; j <= j1; ++j) {
        const bool major = j % 5 == 0;
        color(cr_, major ? kGridMajor : kGrid, major ? 0.9 : 0.6);
        const double y = std::round(py(j * step)) + 0.5;
        if (y < kHeaderPx || y > height_ - kBottomPx) continue;
        cairo_move_to(cr_, kLeftPx, y);
        cairo_line_to(cr_, width_ - kRightPx, y);
        cairo_stroke(cr_);
        if (major) {
            char s[32];
            std::snprintf(s, sizeof s, "%ld m", j);
            text(2, y - 2, s, 10, kInk);
            std::snprintf(s, sizeof s, "y %.0f", (H - j * step) / kFileUnit);
            text(2, y + 10, s, 9, kGridMajor);
        }
    }
}

void Painter::frame() {
    const engine::Rect& b = level_.bounds;
    color(cr_, kFrame);
    cairo_set_line_width(cr_, 2);
    cairo_rectangle(cr_, px(b.minX()), py(b.maxY()), b.size.width * scale_, b.size.height * scale_);
    cairo_stroke(cr_);
    label(px(b.minX()) + 4, py(b.maxY()) + 14, "frame = camera bounds", kFrame);
}

void Painter::body(const b2Body* b) {
    const std::string name = [&] {
        const engine::Node* s = physics::spriteOf(b);
        return s ? s->getUserData() : std::string();
    }();
    const bool water = dynamic_cast<Water*>(level_.getBodyObject(const_cast<b2Body*>(b))) != nullptr;
    const bool ball = b == level_.playerBody();
    const bool teleport = b == level_.winTeleport;
    Rgb c = b->GetType() == b2_staticBody      ? kStatic
            : b->GetType() == b2_kinematicBody ? kKinematic
                                               : kDynamic;
    if (ball) c = kBall;
    if (teleport) c = kExit;
    int edges = 0;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->GetType() == b2Shape::e_edge) ++edges;
    const b2Transform& xf = b->GetTransform();
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        const bool sensor = f->IsSensor();
        Rgb fc = water ? kWater : sensor ? kSensor : c;
        const double fill = water ? 0.35 : sensor ? 0.15 : 0.75;
        const double dashes[] = {5, 3};
        cairo_set_dash(cr_, dashes, sensor && !water ? 2 : 0, 0);
        cairo_set_line_width(cr_, 1.5);
        switch (f->GetType()) {
            case b2Shape::e_circle: {
                const auto* s = static_cast<const b2CircleShape*>(f->GetShape());
                const b2Vec2 p = b2Mul(xf, s->m_p);
                const double r = s->m_radius * PTM_RATIO * scale_;
                cairo_new_path(cr_);
                cairo_arc(cr_, mx(p.x), my(p.y), std::max(r, 1.5), 0, 2 * M_PI);
                color(cr_, fc, fill);
                cairo_fill_preserve(cr_);
                color(cr_, fc);
                cairo_stroke(cr_);
                // A spoke shows how the body is turned.
                const b2Vec2 rim = p + s->m_radius * b2Vec2(std::cos(b->GetAngle()), std::sin(b->GetAngle()));
                cairo_move_to(cr_, mx(p.x), my(p.y));
                cairo_line_to(cr_, mx(rim.x), my(rim.y));
                cairo_stroke(cr_);
                break;
            }
            case b2Shape::e_polygon: {
                const auto* s = static_cast<const b2PolygonShape*>(f->GetShape());
                cairo_new_path(cr_);
                for (int i = 0; i < s->m_count; ++i) {
                    const b2Vec2 p = b2Mul(xf, s->m_vertices[i]);
                    if (i == 0)
                        cairo_move_to(cr_, mx(p.x), my(p.y));
                    else
                        cairo_line_to(cr_, mx(p.x), my(p.y));
                }
                cairo_close_path(cr_);
                color(cr_, fc, fill);
                cairo_fill_preserve(cr_);
                color(cr_, fc);
                cairo_stroke(cr_);
                break;
            }
            case b2Shape::e_edge: {
                const auto* s = static_cast<const b2EdgeShape*>(f->GetShape());
                const b2Vec2 a = b2Mul(xf, s->m_vertex1), e = b2Mul(xf, s->m_vertex2);
                cairo_set_line_width(cr_, 3);
                color(cr_, fc);
                cairo_move_to(cr_, mx(a.x), my(a.y));
                cairo_line_to(cr_, mx(e.x), my(e.y));
                cairo_stroke(cr_);
                // A chain shows its vertices; a lone edge is a plain line.
                if (edges > 1) {
                    cairo_new_path(cr_);
                    cairo_arc(cr_, mx(a.x), my(a.y), 2.5, 0, 2 * M_PI);
                    cairo_fill(cr_);
                }
                break;
            }
            default:
                break;
        }
    }
    cairo_set_dash(cr_, nullptr, 0, 0);
    // A closed chain outlines solid ground: shade its inside like a polygon.
    auto loop = closedLoopEdges(b);
    if (!loop.empty()) {
        cairo_new_path(cr_);
        std::vector<bool> used(loop.size(), false);
        for (size_t first = 0; first < loop.size(); ++first) {
            if (used[first]) continue;
            used[first] = true;
            b2Vec2 end = loop[first].second;
            cairo_move_to(cr_, mx(loop[first].first.x), my(loop[first].first.y));
            cairo_line_to(cr_, mx(end.x), my(end.y));
            // Follow the edge that starts (or ends) where this one ends, until the loop closes.
            for (bool more = true; more;) {
                more = false;
                for (size_t i = 0; i < loop.size(); ++i) {
                    if (used[i]) continue;
                    b2Vec2 next;
                    if (b2DistanceSquared(loop[i].first, end) < 1e-8f)
                        next = loop[i].second;
                    else if (b2DistanceSquared(loop[i].second, end) < 1e-8f)
                        next = loop[i].first;
                    else
                        continue;
                    used[i] = true;
                    end = next;
                    cairo_line_to(cr_, mx(end.x), my(end.y));
                    more = true;
                    break;
                }
            }
            cairo_close_path(cr_);
        }
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        color(cr_, c, 0.55);
        cairo_fill(cr_);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    }
    // Stars and the ball carry labels of their own.
    const auto stars = level_.doc.starNames();
    const bool star = std::find(stars.begin(), stars.end(), name) != stars.end();
    if (!name.empty() && b->GetFixtureList() && !star && !ball) {
        b2AABB box;
        if (bodyBounds(b, box) && (box.upperBound.x - box.lowerBound.x) * PTM_RATIO * scale_ > 24)
            label(mx(box.lowerBound.x) + 2, my(box.upperBound.y) - 3, name, water ? kWater : c);
    }
}

void Painter::bodies() {
    std::vector<const b2Body*> list;
    for (const b2Body* b = level_.world->get().GetBodyList(); b; b = b->GetNext())
        list.push_back(b);
    // Static ground first, moving things over it, in the file's order within each.
    std::reverse(list.begin(), list.end());
    std::stable_sort(list.begin(), list.end(), [](const b2Body* a, const b2Body* b) {
        return (a->GetType() == b2_staticBody) > (b->GetType() == b2_staticBody);
    });
    for (const b2Body* b : list)
        body(b);
}

void Painter::sprites() {
    const double dashes[] = {2, 2};
    cairo_set_dash(cr_, dashes, 2, 0);
    cairo_set_line_width(cr_, 1);
    for (const auto& child : level_.getChildren()) {
        const auto* s = dynamic_cast<const engine::Sprite*>(child.get());
        if (!s || !s->isVisible()) continue;
        const engine::Size size = s->getContentSize();
        if (!(size.width > 0) || !(size.height > 0)) continue;
        const engine::AffineTransform t = s->nodeToParentTransform();
        const engine::Vec2 q[4] = {t.apply({0, 0}), t.apply({size.width, 0}),
                                   t.apply({size.width, size.height}), t.apply({0, size.height})};
        cairo_new_path(cr_);
        for (int i = 0; i < 4; ++i)
            if (i == 0)
                cairo_move_to(cr_, px(q[i].x), py(q[i].y));
            else
                cairo_line_to(cr_, px(q[i].x), py(q[i].y));
        cairo_close_path(cr_);
        color(cr_, kSpriteBox, 0.8);
        cairo_stroke(cr_);
        // Pictures without a body of their name (decor, enemies not made yet) are named by their box.
        const std::string& name = s->getUserData();
        if (!name.empty() && !level_.getBody(name) && size.width * scale_ > 24) {
            cairo_set_dash(cr_, nullptr, 0, 0);
            label(px(std::min({q[0].x, q[1].x, q[2].x, q[3].x})) + 2,
                  py(std::max({q[0].y, q[1].y, q[2].y, q[3].y})) - 3, name, kSpriteBox);
            cairo_set_dash(cr_, dashes, 2, 0);
        }
    }
    cairo_set_dash(cr_, nullptr, 0, 0);
}

void Painter::checkPoints() {
    for (size_t i = 0; i < level_.checkPoints.size(); ++i) {
        const engine::Vec2 p = level_.checkPoints[i];
        const double x = px(p.x), y = py(p.y);
        color(cr_, kCheck);
        cairo_set_line_width(cr_, 2.5);
        // A flag on a stick standing on the ground 28 points below the checkpoint.
        cairo_move_to(cr_, x, py(p.y - 28));
        cairo_line_to(cr_, x, y - 30);
        cairo_stroke(cr_);
        cairo_move_to(cr_, x, y - 30);
        cairo_line_to(cr_, x + 18, y - 24);
        cairo_line_to(cr_, x, y - 18);
        cairo_close_path(cr_);
        cairo_fill(cr_);
        char s[32];
        if (i == 0)
            std::snprintf(s, sizeof s, "start");
        else
            std::snprintf(s, sizeof s, "C%zu", i);
        label(x + 4, y - 34, s, kCheck);
    }
}

void Painter::starShape(double x, double y, double r) {
    cairo_new_path(cr_);
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr_, x + rr * std::cos(a), y + rr * std::sin(a));
        else
            cairo_line_to(cr_, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_close_path(cr_);
}

void Painter::stars() {
    for (const std::string& name : level_.doc.starNames()) {
        b2Body* b = level_.getBody(name);
        if (!b) continue;
        const b2Vec2 p = b->GetWorldCenter();
        starShape(mx(p.x), my(p.y), 11);
        color(cr_, kStar);
        cairo_fill_preserve(cr_);
        color(cr_, kInk);
        cairo_set_line_width(cr_, 1.2);
        cairo_stroke(cr_);
        label(mx(p.x) + 12, my(p.y) - 6, name, {0.55, 0.40, 0.0});
    }
}

void Painter::exit() {
    if (level_.winTeleport) {
        const b2Vec2 p = level_.winTeleport->GetPosition();
        label(mx(p.x) + 6, my(p.y) - 6, "exit teleport", kExit);
        return;
    }
    const double x = px(level_.winX);
    const double dashes[] = {8, 4};
    cairo_set_dash(cr_, dashes, 2, 0);
    cairo_set_line_width(cr_, 2.5);
    color(cr_, kExit);
    cairo_move_to(cr_, x, py(level_.bounds.maxY()));
    cairo_line_to(cr_, x, py(level_.bounds.minY()));
    cairo_stroke(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
    label(x + 4, py(level_.bounds.maxY()) + 30, "exit (winX)", kExit);
}

void Painter::viewPoints() {
    const auto& v = level_.viewPoints;
    if (v.empty()) return;
    // The height the camera centres on, from view point to view point.
    const double dashes[] = {6, 4};
    cairo_set_dash(cr_, dashes, 2, 0);
    cairo_set_line_width(cr_, 2);
    color(cr_, kView, 0.9);
    for (size_t i = 0; i < v.size(); ++i)
        if (i == 0)
            cairo_move_to(cr_, px(v[i].x), py(v[i].y));
        else
            cairo_line_to(cr_, px(v[i].x), py(v[i].y));
    cairo_stroke(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
    // The last entry is the copy the level appends; the file's own are numbered.
    for (size_t i = 0; i + 1 < v.size() || (v.size() == 1 && i == 0); ++i) {
        const double x = px(v[i].x), y = py(v[i].y);
        cairo_new_path(cr_);
        cairo_arc(cr_, x, y, 5, 0, 2 * M_PI);
        color(cr_, kView);
        cairo_fill(cr_);
        char s[32];
        std::snprintf(s, sizeof s, "V%zu f %.2f", i + 1, double(v[i].f));
        label(x + 7, y + 4, s, kView);
    }
}

void Painter::header() {
    color(cr_, {1, 1, 1});
    cairo_rectangle(cr_, 0, 0, width_, kHeaderPx - 6);
    cairo_fill(cr_);
    const float g = std::fabs(level_.world->get().GetGravity().y);
    const float v = level_.player ? level_.player->jumpSpeed : 0;
    char title[256];
    std::snprintf(title, sizeof title, "%s   (level %d, volume %d)", report_.name.c_str(), level_.number,
                  level_.vol);
    text(10, 24, title, 20, kInk, true);
    char facts[256];
    std::snprintf(facts, sizeof facts,
                  "frame %.0f x %.0f pt   gravity %.1f m/s^2   jump %.2f m   max score %d   %d error(s), %d "
                  "warning(s)   grid 1 m (48 pt = 30 file units)",
                  double(level_.bounds.size.width), double(level_.bounds.size.height), double(g),
                  g > 0 ? double(v * v / (2 * g)) : 0.0, level_.maxScore, report_.count(Severity::Error),
                  report_.count(Severity::Warning));
    text(10, 44, facts, 12, kInk);

    // Legend.
    struct Key {
        const char* name;
        Rgb c;
        int kind;  // 0 filled box, 1 dashed box, 2 line, 3 star, 4 flag, 5 dot
    };
    const Key keys[] = {{"static", kStatic, 0},
                        {"kinematic", kKinematic, 0},
                        {"dynamic", kDynamic, 0},
                        {"sensor", kSensor, 1},
                        {"water", kWater, 0},
                        {"ball", kBall, 0},
                        {"sprite box", kSpriteBox, 1},
                        {"checkpoint", kCheck, 4},
                        {"star", kStar, 3},
                        {"exit", kExit, 2},
                        {"view point", kView, 5}};
    double x = 10;
    const double y = 70;
    for (const Key& k : keys) {
        switch (k.kind) {
            case 0:
                color(cr_, k.c, 0.75);
                cairo_rectangle(cr_, x, y - 10, 16, 12);
                cairo_fill(cr_);
                break;
            case 1: {
                const double dashes[] = {3, 2};
                cairo_set_dash(cr_, dashes, 2, 0);
                color(cr_, k.c);
                cairo_set_line_width(cr_, 1.5);
                cairo_rectangle(cr_, x, y - 10, 16, 12);
                cairo_stroke(cr_);
                cairo_set_dash(cr_, nullptr, 0, 0);
                break;
            }
            case 2:
                color(cr_, k.c);
                cairo_set_line_width(cr_, 3);
                cairo_move_to(cr_, x + 8, y - 12);
                cairo_line_to(cr_, x + 8, y + 3);
                cairo_stroke(cr_);
                break;
            case 3:
                starShape(x + 8, y - 4, 8);
                color(cr_, k.c);
                cairo_fill(cr_);
                break;
            case 4:
                color(cr_, k.c);
                cairo_move_to(cr_, x + 4, y - 12);
                cairo_line_to(cr_, x + 16, y - 8);
                cairo_line_to(cr_, x + 4, y - 4);
                cairo_close_path(cr_);
                cairo_fill(cr_);
                cairo_set_line_width(cr_, 2);
                cairo_move_to(cr_, x + 4, y - 12);
                cairo_line_to(cr_, x + 4, y + 3);
                cairo_stroke(cr_);
                break;
            case 5:
                color(cr_, k.c);
                cairo_new_path(cr_);
                cairo_arc(cr_, x + 8, y - 4, 5, 0, 2 * M_PI);
                cairo_fill(cr_);
                break;
        }
        text(x + 21, y, k.name, 12, kInk);
        cairo_text_extents_t e;
        cairo_text_extents(cr_, k.name, &e);
        x += 21 + e.x_advance + 16;
    }
}

bool Painter::draw(const std::string& path, std::string& error) {
    chooseArea();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "cannot make a picture of " + std::to_string(width_) + " x " + std::to_string(height_);
        cairo_surface_destroy(surface);
        return false;
    }
    cr_ = cairo_create(surface);
    grid();
    frame();
    bodies();
    sprites();
    viewPoints();
    exit();
    checkPoints();
    stars();
    header();
    cairo_destroy(cr_);
    cr_ = nullptr;

    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(st);
        return false;
    }
    return true;
}

}  // namespace

bool drawLevelPicture(Level& level, const LevelReport& report, const std::string& path, std::string& error) {
    if (!level.world) {
        error = "the level has no world";
        return false;
    }
    Painter painter(level, report);
    return painter.draw(path, error);
}

}  // namespace check_levels
