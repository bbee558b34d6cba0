#include "tools/check_levels/level_check.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <vector>

#include "engine/animation.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/bitmap_font.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/host/native_utils.h"
#include "game/level/generic_level.h"
#include "game/level/level.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/water.h"
#include "physics/body_record.h"
#include "tools/check_levels/level_geometry.h"
#include "tools/check_levels/level_picture.h"

namespace check_levels {

// ---------- tolerances: how much slack each check allows, and why ----------

// Level files are placed by hand in file units (1.6 points); shapes laid side by side may cross by one unit
// and Box2D's polygon skin (0.01 m each side) reads as crossing too. Anything deeper is an overlap.
constexpr float kOverlapTolerance = 2.0f * kFileUnit / PTM_RATIO;
// A star or checkpoint centre this close under a ground surface is drawn on the surface, not in it.
constexpr float kInsideTolerance = 2.0f * kFileUnit / PTM_RATIO;
// The ball restarting at a checkpoint may sink this far into the ground: the solver pushes it out in a frame
// or two without a visible jolt. Deeper, it pops up (a warning); with more than half its radius under the
// surface it may be pushed through the ground or wedge (an error).
constexpr float kRestartSink = 4.0f * kFileUnit / PTM_RATIO;
constexpr float kRestartSinkError = 0.5f;  // of the ball's radius
// A body may reach this far past the frame's edges (ground past the exit line, walls above the top) before
// the overhang looks like a misplaced vertex: one design screen width.
constexpr float kFrameOverhangScreens = 1.0f;
// Where the jump-reach scan samples the ground beside a star: every quarter metre, fine enough for the ball
// (over a metre wide) to find no gap it could stand in.
constexpr float kReachSampleStep = 0.25f;
// A star this much higher than the computed jump is still taken: the computation ignores the spin and the
// last frame's step.
constexpr float kReachSlack = 0.15f;

// A circle or edge smaller than one file unit has no size the ball could meet: the element gave no geometry.
constexpr float kMinShape = kFileUnit / PTM_RATIO;

// A body's picture should cover its shapes: with less than half of the shapes' box under the picture, the
// element's anchor ("dx", "dy") does not match where its shapes lie.
constexpr float kPictureCover = 0.5f;

// ---------- props the game itself starts off screen ----------

struct OffScreenProp {
    int level;
    const char* prefix;  // element names starting so
    const char* why;
};
// Elements whose file placement lies outside the frame on purpose: their level moves them in during play.
constexpr OffScreenProp kOffScreenProps[] = {
    {30, "blade", "boss 2 launches its blades in from beyond the screen's edges"},
    {45, "bomb", "boss 3 brings its bombs in from beyond the screen's edges"},
    {60, "laser", "boss 4's barrier lines sweep in from off screen"},
    {60, "body_50", "what boss 4's first barrier burns moves in with it"},
    {60, "body_51", "what boss 4's second barrier burns moves in with it"},
};

const OffScreenProp* offScreenProp(int level, const std::string& name) {
    for (const OffScreenProp& p : kOffScreenProps)
        if (p.level == level && name.rfind(p.prefix, 0) == 0) return &p;
    return nullptr;
}

namespace {

// ---------- the quiet host the builds run against ----------

class CheckPlatform : public engine::Platform {
  public:
    std::string getCurrentLanguageCode() const override { return "en"; }
    int getDPI() const override { return 320; }
    bool openUrl(const std::string&) override { return false; }
    bool playVideo(const std::string&) override { return false; }
    void quit() override {}
};

std::string nameOf(const b2Body* body) {
    const engine::Node* s = physics::spriteOf(body);
    return s && !s->getUserData().empty() ? s->getUserData() : std::string("(unnamed body)");
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// One run's findings, with the level's units to print places as the file writes them.
class Checker {
  public:
    Checker(Level& level, LevelReport& report) : level_(level), report_(report), units_(level.units()) {}

    void fromBuildLog(const std::vector<std::string>& lines);
    void maxScore();
    void viewPoints();
    void outsideFrame();
    void staticOverlaps();
    void shapelessBodies();
    void picturesOnBodies();
    void starsAndCheckPoints();
    void starReach();

  private:
    void add(Severity s, const char* kind, const std::string& text) {
        report_.findings.push_back({s, kind, text});
    }
    // "(x, y)" in file units, where the author finds it in the file.
    std::string at(const b2Vec2& metres) const {
        const float x = metres.x * PTM_RATIO / kFileUnit;
        const float y = (units_.H - metres.y * PTM_RATIO) / kFileUnit;
        return format("(%.0f, %.0f)", double(x), double(y));
    }
    std::vector<b2Body*> bodies() const {
        std::vector<b2Body*> out;
        for (b2Body* b = level_.world->get().GetBodyList(); b; b = b->GetNext())
            if (b != level_.ground) out.push_back(b);
        // The world lists the newest first; the file's order reads better.
        std::reverse(out.begin(), out.end());
        return out;
    }
    bool isWater(const b2Body* b) const {
        return dynamic_cast<Water*>(level_.getBodyObject(const_cast<b2Body*>(b))) != nullptr;
    }
    // Solid ground: static bodies with at least one non-sensor fixture.
    bool isGround(const b2Body* b) const {
        // The entrance teleport holds the ball as a static body until it is spat out; it is no ground.
        if (b->GetType() != b2_staticBody || b == level_.playerBody()) return false;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (!f->IsSensor()) return true;
        return false;
    }
    // Deepest static ground at the point, and whose.
    float groundDepth(const b2Vec2& p, std::string& whose) const {
        float depth = 0;
        for (b2Body* b : bodies()) {
            if (!isGround(b)) continue;
            const float d = depthInside(b, p);
            if (d > depth) {
                depth = d;
                whose = nameOf(b);
            }
        }
        return depth;
    }
    float ballRadius() const;
    bool inWater(const b2Vec2& p) const {
        for (b2Body* b : bodies())
            if (isWater(b))
                for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                    if (f->TestPoint(p)) return true;
        return false;
    }

    Level& level_;
    LevelReport& report_;
    LevelUnits units_;
    std::set<std::string> missing_;
};

void Checker::fromBuildLog(const std::vector<std::string>& lines) {
    static const std::regex kNoElement(R"re(no element "([^"]*)")re");
    static const std::regex kNoJointBody(R"re(joint (\d+): no body "([^"]*)")re");
    static const std::regex kNoBody(R"re("([^"]*)" has no body)re");
    static const std::regex kNoFrame(R"re(sprite frame not found: "([^"]*)")re");
    std::smatch m;
    for (const std::string& line : lines) {
        if (std::regex_search(line, m, kNoElement)) {
            if (missing_.insert(m[1]).second)
                add(Severity::Error, "missing-element",
                    format("the script needs the element \"%s\"; the file has none", m[1].str().c_str()));
        } else if (std::regex_search(line, m, kNoJointBody)) {
            if (missing_.insert(m[2]).second)
                add(Severity::Error, "missing-element",
                    format("joint %s names the body \"%s\"; the file has no such element", m[1].str().c_str(),
                           m[2].str().c_str()));
        } else if (std::regex_search(line, m, kNoBody)) {
            if (missing_.insert(m[1]).second)
                add(Severity::Error, "missing-element",
                    format("\"%s\" needs a body; its element makes none", m[1].str().c_str()));
        } else if (line.find("file not found") != std::string::npos ||
                   line.find("XML error") != std::string::npos ||
                   line.find("empty file") != std::string::npos ||
                   line.find("no root element") != std::string::npos ||
                   line.find("byte limit") != std::string::npos) {
            add(Severity::Error, "file", line);
        } else if (line.find("not part of this build") != std::string::npos ||
                   line.find("without a script its kind is unknown") != std::string::npos) {
            // The game's gap, not the file's: said so the author knows the level is not yet complete.
            add(Severity::Warning, "kind-not-built", line);
        } else if (line.find("cannot be won through a teleport") != std::string::npos) {
            // Space's levels are left through their exit teleport only.
            add(Severity::Error, "missing-element", line.substr(line.find(": ") + 2));
        } else if (std::regex_search(line, m, kNoFrame)) {
            add(Severity::Warning, "missing-frame",
                format("no sprite frame \"%s\" in the loaded atlases", m[1].str().c_str()));
        } else if (line.rfind("level ", 0) == 0 &&
                   line.find(" built without a script") == std::string::npos) {
            // Everything else the level's reader says about the file: skipped shapes, values out of range.
            // The report names the level already.
            static const std::regex kLevelPrefix(R"re(^level [^:]*: )re");
            add(Severity::Warning, "file", std::regex_replace(line, kLevelPrefix, ""));
        } else if (line.find("atlas not found") != std::string::npos) {
            add(Severity::Warning, "missing-frame", line);
        }
    }
}

void Checker::maxScore() {
    if (level_.maxScore <= 0)
        add(Severity::Error, "max-score",
            "the maximum score is 0 (no stars, no enemies): the gold score medal is out of reach");
}

void Checker::viewPoints() {
    if (level_.viewPoints.empty()) {
        add(Severity::Error, "no-view-points",
            "the level has no view points: the camera has nothing to follow");
        return;
    }
    // The camera takes the first view point right of the ball: out of order, it jumps.
    for (size_t i = 1; i + 1 < level_.viewPoints.size(); ++i)
        if (!(level_.viewPoints[i].x > level_.viewPoints[i - 1].x))
            add(Severity::Error, "view-point-order",
                format("view point %zu (x %.0f) is not right of view point %zu: the camera would jump", i + 1,
                       double(level_.viewPoints[i].x / kFileUnit), i));
}

void Checker::outsideFrame() {
    const engine::Rect& r = level_.bounds;
    const float k = 1.0f / PTM_RATIO;
    const b2Vec2 lo(r.minX() * k, r.minY() * k), hi(r.maxX() * k, r.maxY() * k);
    const float overhang = kFrameOverhangScreens * level_.designSize().width * k;
    for (b2Body* b : bodies()) {
        if (b == level_.frameLeft || b == level_.frameRight) continue;
        b2AABB box;
        if (!bodyBounds(b, box)) continue;
        const std::string name = nameOf(b);
        if (offScreenProp(level_.number, name)) continue;
        const bool wholly = box.upperBound.x < lo.x || box.lowerBound.x > hi.x || box.upperBound.y < lo.y ||
                            box.lowerBound.y > hi.y;
        if (wholly) {
            add(Severity::Error, "outside-frame",
                format("%s at %s lies wholly outside the frame: nobody can see or reach it", name.c_str(),
                       at(b->GetPosition()).c_str()));
            continue;
        }
        const float past = std::max({lo.x - box.lowerBound.x, box.upperBound.x - hi.x,
                                     lo.y - box.lowerBound.y, box.upperBound.y - hi.y});
        if (past > overhang)
            add(Severity::Warning, "outside-frame",
                format("%s reaches %.1f m past the frame's edge (more than a screen): a misplaced vertex?",
                       name.c_str(), double(past)));
    }
}

void Checker::staticOverlaps() {
    std::vector<b2Body*> statics;
    for (b2Body* b : bodies())
        if (isGround(b) && b != level_.frameLeft && b != level_.frameRight) statics.push_back(b);
    for (size_t i = 0; i < statics.size(); ++i)
        for (size_t j = i + 1; j < statics.size(); ++j) {
            const Crossing c = crossingDepth(statics[i], statics[j], kOverlapTolerance);
            const float d = c.depth;
            if (d <= kOverlapTolerance && !c.edgesCross) continue;
            const std::string a = nameOf(statics[i]), b = nameOf(statics[j]);
            if (d <= kOverlapTolerance)
                add(Severity::Error, "static-overlap",
                    format("the outlines of %s and %s cross each other", a.c_str(), b.c_str()));
            else
                add(Severity::Error, "static-overlap",
                    format("%s and %s overlap by %.2f m (more than touching)", a.c_str(), b.c_str(),
                           double(d)));
        }
}

void Checker::shapelessBodies() {
    for (b2Body* b : bodies()) {
        bool sized = false;
        for (const b2Fixture* f = b->GetFixtureList(); f && !sized; f = f->GetNext()) {
            switch (f->GetType()) {
                case b2Shape::e_circle:
                    sized = f->GetShape()->m_radius >= kMinShape;
                    break;
                case b2Shape::e_edge: {
                    const auto* e = static_cast<const b2EdgeShape*>(f->GetShape());
                    sized = b2Distance(e->m_vertex1, e->m_vertex2) >= kMinShape;
                    break;
                }
                default:
                    sized = true;  // polygons too small for Box2D are refused when they are read
                    break;
            }
        }
        if (!sized)
            add(Severity::Warning, "shapeless-body",
                format("%s at %s has no shape of any size: its element gives no \"geom\" with vertices or "
                       "\"radius\"",
                       nameOf(b).c_str(), at(b->GetPosition()).c_str()));
    }
}

void Checker::picturesOnBodies() {
    for (b2Body* b : bodies()) {
        const auto* s = dynamic_cast<const engine::Sprite*>(physics::spriteOf(b));
        // Invisible name carriers stand nowhere; only a drawn picture on the level can be off its body.
        if (!s || !s->isVisible() || s->getParent() != &level_) continue;
        // Likewise a picture shrunk to nothing: the ball inside the entrance teleport.
        if (s->getScaleX() == 0 || s->getScaleY() == 0) continue;
        const engine::Size size = s->getContentSize();
        b2AABB box;
        if (!(size.width > 0) || !(size.height > 0) || !bodyBounds(b, box)) continue;
        const engine::Rect pic =
            engine::applyToRect(s->nodeToParentTransform(), engine::Rect(0, 0, size.width, size.height));
        const float x0 = box.lowerBound.x * PTM_RATIO, x1 = box.upperBound.x * PTM_RATIO;
        const float y0 = box.lowerBound.y * PTM_RATIO, y1 = box.upperBound.y * PTM_RATIO;
        const float area = (x1 - x0) * (y1 - y0);
        if (!(area > 0)) continue;
        const float w = std::max(0.0f, std::min(x1, pic.maxX()) - std::max(x0, pic.minX()));
        const float h = std::max(0.0f, std::min(y1, pic.maxY()) - std::max(y0, pic.minY()));
        const float cover = w * h / area;
        if (cover < kPictureCover)
            add(Severity::Warning, "picture-off-body",
                format("the picture of %s covers %.0f%% of its shapes: its anchor (\"dx\", \"dy\") does not "
                       "match them",
                       nameOf(b).c_str(), double(cover * 100)));
    }
}

float Checker::ballRadius() const {
    if (b2Body* ball = level_.playerBody())
        for (const b2Fixture* f = ball->GetFixtureList(); f; f = f->GetNext())
            if (f->GetType() == b2Shape::e_circle) return f->GetShape()->m_radius;
    return 0;
}

void Checker::starsAndCheckPoints() {
    for (const std::string& star : level_.doc.starNames()) {
        b2Body* b = level_.getBody(star);
        if (!b) continue;
        std::string whose;
        const float d = groundDepth(b->GetWorldCenter(), whose);
        if (d > kInsideTolerance)
            add(Severity::Error, "star-in-ground",
                format("%s at %s lies %.2f m inside the solid ground of %s", star.c_str(),
                       at(b->GetWorldCenter()).c_str(), double(d), whose.c_str()));
    }
    const float r = ballRadius();
    for (size_t i = 0; i < level_.checkPoints.size(); ++i) {
        const engine::Vec2 p = level_.checkPoints[i];
        const b2Vec2 m(p.x / PTM_RATIO, p.y / PTM_RATIO);
        const std::string label = i == 0 ? std::string("the start point") : format("checkpoint %zu", i);
        std::string whose;
        const float d = groundDepth(m, whose);
        if (d > kInsideTolerance) {
            add(Severity::Error, "checkpoint-in-ground",
                format("%s at %s lies %.2f m inside the solid ground of %s", label.c_str(), at(m).c_str(),
                       double(d), whose.c_str()));
            continue;
        }
        if (i == 0 || r <= 0) continue;
        // A restart puts the ball 50 points right of the flag and 5 up; its disc must be free there.
        const b2Vec2 ball((p.x + 50) / PTM_RATIO, (p.y + 5) / PTM_RATIO);
        float sink = 0;
        std::string under;
        for (b2Body* g : bodies())
            if (isGround(g)) {
                const float s = r - clearance(g, ball);
                if (s > sink) {
                    sink = s;
                    under = nameOf(g);
                }
            }
        if (sink > kRestartSink)
            add(sink > kRestartSinkError * r ? Severity::Error : Severity::Warning, "checkpoint-in-ground",
                format("%s: the ball restarts at %s %.2f m deep in the ground of %s", label.c_str(),
                       at(ball).c_str(), double(sink), under.c_str()));
    }
}

void Checker::starReach() {
    const b2World& world = level_.world->get();
    const float gy = world.GetGravity().y;
    const float g = std::fabs(gy);
    Player* ball = level_.player;
    if (!ball || g <= 0) return;
    const float v = ball->jumpSpeed;
    const float apex = v * v / (2 * g);
    const float run = ball->maxSpeed;
    const float r = ballRadius();
    // "Up" is against gravity: a level that turns gravity round turns the check round too, and a level with
    // gravitons (the decor's series starts at 1) has the ball both ways up: a star in reach either way is.
    const float up0 = gy < 0 ? 1.0f : -1.0f;
    std::vector<float> ups = {up0};
    if (level_.doc.element("grav_1")) ups.push_back(-up0);
    const float H = level_.bounds.size.height / PTM_RATIO + 2 * apex;
    const b2Body* ballBody = level_.playerBody();
    auto surface = [&](const b2Fixture& f) {
        if (f.GetBody() == ballBody) return false;
        if (f.IsSensor()) return isWater(f.GetBody());  // the ball floats on water and jumps from it
        return true;
    };
    for (const std::string& star : level_.doc.starNames()) {
        b2Body* sb = level_.getBody(star);
        if (!sb) continue;
        const b2Vec2 s = sb->GetWorldCenter();
        float rs = 0;
        for (const b2Fixture* f = sb->GetFixtureList(); f; f = f->GetNext())
            if (f->GetType() == b2Shape::e_circle) rs = std::max(rs, f->GetShape()->m_radius);
        const float touch = r + rs;  // centre to centre when the ball touches the star
        // The farthest the ball can be, sideways, from where it left the ground and still be on its way up
        // or down at a given height: a jump at full speed.
        const float side = run * 2 * v / g + touch;
        bool reachable = false;
        float nearest = INFINITY;
        for (float up : ups)
            for (float dx = -side; dx <= side && !reachable; dx += kReachSampleStep) {
                const b2Vec2 from(s.x + dx, s.y);
                b2Vec2 hit;
                float gap;
                std::string unused;
                if (groundDepth(from, unused) > 0 || inWater(from)) {
                    // Beside a wall as high as the star, or in water the ball can swim into.
                    gap = 0;
                } else if (firstHit(world, from, from - b2Vec2(0, up * H), surface, hit)) {
                    gap = up * (s.y - hit.y);
                } else {
                    continue;
                }
                // The ball's centre rests r above the surface and touches the star from `touch` below it.
                const float rise = std::max(0.0f, gap - r - touch);
                nearest = std::min(nearest, gap);
                if (rise > apex + kReachSlack) continue;
                const float under = std::max(0.0f, v * v - 2 * g * std::min(rise, apex));
                const float t = (v + std::sqrt(under)) / g;  // the later of the two moments at that height
                if (std::fabs(dx) - touch <= run * t) reachable = true;
            }
        if (reachable) continue;
        if (std::isinf(nearest))
            add(Severity::Error, "star-out-of-reach",
                format("%s at %s has no surface under it for the ball to jump from", star.c_str(),
                       at(s).c_str()));
        else
            add(Severity::Error, "star-out-of-reach",
                format("%s at %s is %.2f m above the nearest surface; the ball's centre rises %.2f m "
                       "(jump %.2f m/s, gravity %.1f m/s^2)",
                       star.c_str(), at(s).c_str(), double(nearest), double(apex), double(v), double(g)));
    }
}

std::string stem(const std::string& file) {
    return std::filesystem::path(file).stem().string();
}

}  // namespace

// ---------- the report ----------

int LevelReport::count(Severity s) const {
    return int(
        std::count_if(findings.begin(), findings.end(), [s](const Finding& f) { return f.severity == s; }));
}

bool LevelReport::has(const std::string& kind) const {
    return std::any_of(findings.begin(), findings.end(), [&](const Finding& f) { return f.kind == kind; });
}

std::vector<std::string> LevelReport::lines() const {
    std::vector<std::string> out;
    for (const Finding& f : findings)
        out.push_back(name + ": " + (f.severity == Severity::Error ? "error: " : "warning: ") + f.text +
                      " [" + f.kind + "]");
    return out;
}

int levelNumberFromFileName(const std::string& file) {
    const std::string s = stem(file);
    int n = 0;
    char tail = 0;
    if (std::sscanf(s.c_str(), "level_%d%c", &n, &tail) == 1 && n >= 1 && n <= Game::kLevelCount) return n;
    return 0;
}

// ---------- the session ----------

CheckSession::CheckSession(const std::string& assetDir, engine::Size design) : design_(design) {
    char tmpl[] = "/tmp/tumbo-check-XXXXXX";
    if (const char* made = mkdtemp(tmpl)) tempDir_ = made;

    engine::Stage::resetInstance();
    engine::Assets::resetInstance();
    engine::Assets::instance().setWritablePath(tempDir_ + "/user");
    engine::Assets::instance().setResourceRoot(assetDir);
    engine::Assets::instance().setSearchPaths({"Graphics/GraphicsMedium", "Fonts/FontsMedium", "Music",
                                               "Sounds", "Localization", "Particles", "Physics"});
    decodedImages_ = engine::TextureCache::decodesImages();
    engine::TextureCache::setDecodeImages(false);
    engine::TextureCache::resetInstance();
    engine::FrameCache::resetInstance();
    engine::AnimationCache::resetInstance();
    engine::BitmapFontCache::resetInstance();
    engine::SettingsStore::resetInstance();
    engine::SettingsStore::instance().setFile(tempDir_ + "/UserDefault.xml");
    engine::setAudio(std::make_unique<engine::RecordingAudio>());
    engine::setPlatform(std::make_unique<CheckPlatform>());
    NativeUtils::clearHostMethods();
    // The one host question a level asks while it is built; answered so it is not logged as missing.
    NativeUtils::registerHostMethod("Tumbo.isTab4", [](const HostRequest&) -> int64_t { return 0; });

    auto& stage = engine::Stage::instance();
    stage.setFrameSize(design);
    stage.setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::NoBorder);
    stage.setContentScaleFactor(1.0f);
    Game::resetSharedGame();
}

CheckSession::~CheckSession() {
    Game::resetSharedGame();
    NativeUtils::clearHostMethods();
    engine::setAudio(nullptr);
    engine::setPlatform(nullptr);
    engine::SettingsStore::resetInstance();
    engine::TextureCache::resetInstance();
    engine::FrameCache::resetInstance();
    engine::AnimationCache::resetInstance();
    engine::BitmapFontCache::resetInstance();
    engine::Stage::resetInstance();
    engine::Assets::resetInstance();
    engine::TextureCache::setDecodeImages(decodedImages_);
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

LevelReport CheckSession::check(const CheckRequest& request) {
    LevelReport report;
    report.level = request.level > 0 ? request.level : levelNumberFromFileName(request.file);
    report.name = !request.name.empty() ? request.name : stem(request.file);
    if (report.level < 1 || report.level > Game::kLevelCount) {
        report.findings.push_back(
            {Severity::Error, "file",
             "no level number: name the file level_NN.xml or give the level to build it as"});
        return report;
    }
    if (!engine::Assets::instance().isFileExist(request.file)) {
        report.findings.push_back({Severity::Error, "file", "no level file " + request.file});
        return report;
    }

    // Each level sees its own atlases only: a frame left by the level checked before would hide a missing
    // one.
    engine::TextureCache::resetInstance();
    engine::FrameCache::resetInstance();
    engine::AnimationCache::resetInstance();
    // Every check looks at the level as story mode builds it from the start: stars, checkpoints, enemies.
    Game::resetSharedGame();
    Game* game = Game::sharedGame();
    game->gameMode = 0;
    game->checkPoint = 0;
    game->levelNumber = report.level;
    engine::Ptr<Level> level;
    std::vector<std::string> log;
    {
        engine::LogCapture capture;
        level = request.generic ? createGenericLevelFromFile(request.file, report.level)
                                : createLevelScript(report.level, request.file);
        log = capture.lines();
    }
    if (!level || !level->world) {
        report.findings.push_back({Severity::Error, "file", "the level could not be built"});
        return report;
    }
    Checker checker(*level, report);
    checker.fromBuildLog(log);
    checker.maxScore();
    checker.viewPoints();
    checker.outsideFrame();
    checker.staticOverlaps();
    checker.shapelessBodies();
    checker.picturesOnBodies();
    checker.starsAndCheckPoints();
    checker.starReach();

    if (!request.png.empty()) {
        std::string error;
        if (drawLevelPicture(*level, report, request.png, error))
            report.png = request.png;
        else
            report.findings.push_back({Severity::Error, "picture", "the picture was not written: " + error});
    }
    level.reset();
    Game::resetSharedGame();
    return report;
}

}  // namespace check_levels
