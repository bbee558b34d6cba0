#include "engine/particle_system.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {

constexpr uint32_t kGlSrcAlpha = 0x0302;
constexpr uint32_t kGlOne = 1;

// Shared by all systems and keyed by the path given to create(). A path in failed is not read or
// logged again until clearFileCache().
struct FileCache {
    std::map<std::string, PlistValue> parsed;
    std::set<std::string> failed;
    std::set<std::string> textureWarned;  // keys whose missing texture was logged
};

FileCache& fileCache() {
    static FileCache c;
    return c;
}

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

}  // namespace

// Unpacks a whole gzip or zlib stream into out. Returns false with out empty for empty input,
// damaged or truncated data, or a result above maxSize, so a caller never sees partial output.
bool inflateData(const std::string& in, std::string& out, size_t maxSize) {
    out.clear();
    if (in.empty()) return false;
    z_stream zs{};
    // 32 + MAX_WBITS: accept both gzip and zlib headers.
    if (inflateInit2(&zs, 32 + MAX_WBITS) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - zs.avail_out);
        // Checked after each chunk, so out grows past maxSize by at most one buffer before it is
        // dropped.
        if (out.size() > maxSize) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Spare room in buf means inflate had nothing more to write. When buf came back full,
        // output may still be pending even with no input left, so the loop must go round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;  // input ended before the stream did
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

Ptr<ParticleSystem> ParticleSystem::createWithTotalParticles(int count) {
    auto ps = make<ParticleSystem>();
    ps->setTotalParticles(count);
    ps->valid_ = true;
    return ps;
}

// Never returns null: a file that can't be used gives an inactive system with valid_ unset, which
// the caller can add to the tree like any other.
Ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    auto ps = make<ParticleSystem>();
    ps->file_ = plistFile;
    ps->active_ = false;
    FileCache& cache = fileCache();
    if (cache.failed.count(plistFile)) return ps;
    auto it = cache.parsed.find(plistFile);
    if (it == cache.parsed.end()) {
        bool ok = false;
        std::string xml = Assets::instance().readFile(plistFile, &ok);
        PlistValue root;
        std::string error;
        if (!ok || !parsePlist(xml, root, &error) || !root.isDict() || !root.has("maxParticles")) {
            cache.failed.insert(plistFile);
            log("ParticleSystem: \"%s\" is not a particle file (%s); it draws nothing", plistFile.c_str(),
                !ok             ? "cannot be read"
                : error.empty() ? "no particle settings"
                                : error.c_str());
            return ps;
        }
        it = cache.parsed.emplace(plistFile, root).first;
    }
    // The directory keeps its slash, so a texture name can be appended directly: "fx/fire.plist"
    // gives "fx/", and a bare file name gives an empty string.
    size_t slash = plistFile.rfind('/');
    std::string dir = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    if (!ps->initWithDictionary(it->second, dir, plistFile)) {
        // Read as far as it parsed, but nothing to emit: treat the file as broken from now on.
        cache.parsed.erase(plistFile);
        cache.failed.insert(plistFile);
        log("ParticleSystem: \"%s\" has no particles to emit; it draws nothing", plistFile.c_str());
    }
    return ps;
}

// Makes later create() calls read their files again, failed ones included, and lets texture
// warnings be logged once more. Systems that already exist hold their own copies of the settings
// and are not affected.
void ParticleSystem::clearFileCache() {
    fileCache().parsed.clear();
    fileCache().failed.clear();
    fileCache().textureWarned.clear();
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& dir, const std::string& key) {
    // A value that is not a finite number counts as missing.
    auto f = [&](const char* k, float fallback = 0) {
        float v = d.has(k) ? d[k].asFloat() : fallback;
        return std::isfinite(v) ? v : fallback;
    };
    auto color = [&](const char* prefix) {
        std::string p = prefix;
        return Color4F(f((p + "Red").c_str()), f((p + "Green").c_str()), f((p + "Blue").c_str()),
                       f((p + "Alpha").c_str()));
    };

    // asInt clamps: a float past int's range has no int to be cast to.
    setTotalParticles(d["maxParticles"].asInt());
    angle_ = f("angle");
    angleVar_ = f("angleVariance");
    duration_ = f("duration", kDurationInfinity);
    blend_.src = static_cast<uint32_t>(d.has("blendFuncSource") ? d["blendFuncSource"].asInt() : 1);
    blend_.dst =
        static_cast<uint32_t>(d.has("blendFuncDestination") ? d["blendFuncDestination"].asInt() : 0x0303);
    startColor_ = color("startColor");
    startColorVar_ = color("startColorVariance");
    endColor_ = color("finishColor");
    endColorVar_ = color("finishColorVariance");
    startSize_ = f("startParticleSize");
    startSizeVar_ = f("startParticleSizeVariance");
    endSize_ = f("finishParticleSize");
    endSizeVar_ = f("finishParticleSizeVariance");
    // The editor's emitter position is where the system starts; callers usually place it themselves.
    setPosition(Vec2(f("sourcePositionx"), f("sourcePositiony")));
    posVar_ = Vec2(f("sourcePositionVariancex"), f("sourcePositionVariancey"));
    startSpin_ = f("rotationStart");
    startSpinVar_ = f("rotationStartVariance");
    endSpin_ = f("rotationEnd");
    endSpinVar_ = f("rotationEndVariance");
    mode_ = d["emitterType"].asInt() == 1 ? Mode::Radius : Mode::Gravity;
    gravity_ = Vec2(f("gravityx"), f("gravityy"));
    speed_ = f("speed");
    speedVar_ = f("speedVariance");
    radialAccel_ = f("radialAcceleration");
    radialAccelVar_ = f("radialAccelVariance");
    tangentialAccel_ = f("tangentialAcceleration");
    tangentialAccelVar_ = f("tangentialAccelVariance");
    rotationIsDir_ = d.has("rotationIsDir") && d["rotationIsDir"].asBool();
    startRadius_ = f("maxRadius");
    startRadiusVar_ = f("maxRadiusVariance");
    endRadius_ = f("minRadius");
    endRadiusVar_ = f("minRadiusVariance");
    rotatePerSecond_ = f("rotatePerSecond");
    rotatePerSecondVar_ = f("rotatePerSecondVariance");
    life_ = f("particleLifespan");
    lifeVar_ = f("particleLifespanVariance");
    emissionRate_ = d.has("emissionRate") ? f("emissionRate") : (life_ > 0 ? totalParticles_ / life_ : 0);

    // Texture: the file beside the particle file when there is one, else the embedded image.
    std::string texName = d["textureFileName"].asString();
    texture_ = nullptr;
    if (!texName.empty()) {
        auto& assets = Assets::instance();
        if (assets.isFileExist(dir + texName))
            texture_ = TextureCache::instance().addImage(dir + texName);
        else if (!dir.empty() && assets.isFileExist(texName))
            texture_ = TextureCache::instance().addImage(texName);
    }
    std::string texKey = texName.empty() ? key + "#texture" : texName;
    if (!texture_) texture_ = TextureCache::instance().getTextureForKey(texKey);
    if (!texture_ && d.has("textureImageData")) {
        const PlistValue& data = d["textureImageData"];
        std::string packed =
            data.type() == PlistValue::Type::Data ? data.asString() : decodeBase64(data.asString());
        std::string png;
        if (!inflateData(packed, png)) png = packed;  // some tools embed the PNG uncompressed
        Image image;
        std::string error;
        if (image.initWithPngData(png, &error))
            texture_ = TextureCache::instance().addImage(image, texKey);
        else if (!fileCache().textureWarned.count(key))
            log("ParticleSystem: \"%s\": embedded texture unreadable (%s)", key.c_str(), error.c_str());
    }
    valid_ = totalParticles_ > 0;
    if (!texture_ && valid_ && fileCache().textureWarned.insert(key).second)
        log("ParticleSystem: \"%s\" has no usable texture; it draws nothing", key.c_str());

    resetSystem();
    return valid_;
}

// Clamps to 0..100000. Lowering the limit drops particles from the end of the array at once; the
// reserve takes the memory now rather than during emission.
void ParticleSystem::setTotalParticles(int n) {
    totalParticles_ = std::max(0, std::min(n, 100000));
    if (static_cast<int>(particles_.size()) > totalParticles_) particles_.resize(totalParticles_);
    particles_.reserve(totalParticles_);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::resetSystem() {
    active_ = valid_;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Ends emission only; update() keeps moving the living particles until they die. resetSystem()
// starts again from nothing.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Uniform in -1..1 with both ends included: a raw 0 gives -1 and 4294967295 gives 1. Variances are
// therefore half-widths: a base of 10 with variance 3 gives 7..13.
float ParticleSystem::random11() {
    // From the raw 32-bit output, so every platform draws the same numbers.
    return static_cast<float>(static_cast<double>(rng_()) / 4294967295.0 * 2.0 - 1.0);
}

// Where the emitter is now, in the space its PositionType keeps fixed: world for Free, the
// parent's for Relative. Grouped particles follow the node, so they need no record and get zero.
Vec2 ParticleSystem::emitterPlace() const {
    switch (positionType_) {
        case PositionType::Free:
            return convertToWorldSpace(Vec2());
        case PositionType::Relative:
            return getPosition();
        case PositionType::Grouped:
            break;
    }
    return Vec2();
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * random11());
    float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.pos.x = sourcePosition_.x + posVar_.x * random11();
    p.pos.y = sourcePosition_.y + posVar_.y * random11();

    // One draw per statement: the order a call's arguments are evaluated in is each compiler's own, and the
    // same seed must give the same particles in every build. Alpha first, as the first builds drew them.
    auto vary = [&](float base, float var) { return clamp01(base + var * random11()); };
    Color4F s;
    s.a = vary(startColor_.a, startColorVar_.a);
    s.b = vary(startColor_.b, startColorVar_.b);
    s.g = vary(startColor_.g, startColorVar_.g);
    s.r = vary(startColor_.r, startColorVar_.r);
    Color4F e;
    e.a = vary(endColor_.a, endColorVar_.a);
    e.b = vary(endColor_.b, endColorVar_.b);
    e.g = vary(endColor_.g, endColorVar_.g);
    e.r = vary(endColor_.r, endColorVar_.r);
    p.color = s;
    p.deltaColor = Color4F((e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv);

    float startSize = std::max(0.0f, startSize_ + startSizeVar_ * random11());
    p.size = startSize;
    if (endSize_ != kStartSizeEqualToEndSize) {
        float endSize = std::max(0.0f, endSize_ + endSizeVar_ * random11());
        p.deltaSize = (endSize - startSize) * inv;
    }

    float startSpin = startSpin_ + startSpinVar_ * random11();
    float endSpin = endSpin_ + endSpinVar_ * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    p.startPos = emitterPlace();
    float a = degToRad(angle_ + angleVar_ * random11());
    if (mode_ == Mode::Gravity) {
        float speed = speed_ + speedVar_ * random11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
        if (rotationIsDir_) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
    } else {
        float startRadius = startRadius_ + startRadiusVar_ * random11();
        float endRadius = endRadius_ + endRadiusVar_ * random11();
        p.radius = startRadius;
        p.deltaRadius = endRadius_ == kStartRadiusEqualToEndRadius ? 0 : (endRadius - startRadius) * inv;
        p.angle = a;
        p.degreesPerSecond = degToRad(rotatePerSecond_ + rotatePerSecondVar_ * random11());
    }
    particles_.push_back(p);
}

// Emission comes before movement, so a new particle is already aged and moved by dt in the frame
// of its birth.
void ParticleSystem::update(float dt) {
    if (valid_ && active_ && emissionRate_ > 0) {
        float rate = 1.0f / emissionRate_;
        // Time spent full is not saved up, so a freed slot doesn't release a burst of overdue
        // particles.
        if (!isFull()) emitCounter_ += dt;
        // The remainder carries over to the next frame. At 50 per second rate is 0.02, so a dt of
        // 0.05 emits two particles and leaves 0.01.
        while (!isFull() && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Fills the gap with the last particle and doesn't advance i, so the moved one is
            // still updated this frame. Removal is cheap, but the array doesn't stay in order of
            // birth.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::Gravity) {
            Vec2 radial;
            // Measured from the emitter's place at birth. Exactly there no direction exists, so
            // both the radial and the tangential pull are zero and only gravity acts.
            if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos.normalized();
            // The unit radial turned a quarter counter-clockwise, so it has to be taken before
            // radial is scaled on the next line.
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            radial *= p.radialAccel;
            p.dir += (radial + tangential + gravity_) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Recomputed from angle and radius every frame, which replaces the position given at
            // birth, its variance included. Angle 0 lies to the left of the source.
            p.pos = sourcePosition_ + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Waits for the last particle to die after emission has stopped. The flag is cleared first, so
    // a system added to a parent again is not removed a second time.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        autoRemoveOnFinish_ = false;
        Ptr<ParticleSystem> keep(this);  // we may be the parent's last reference
        removeFromParent(true);
    }
}

// Gathers what placing needs once per pass, so the inverse world transform is not worked out for
// each particle, and not at all unless the type is Free.
ParticleSystem::Placer ParticleSystem::placer() const {
    Placer pl{positionType_, AffineTransform(), getPosition()};
    if (positionType_ == PositionType::Free) pl.worldToNode = worldToNodeTransform();
    return pl;
}

Vec2 ParticleSystem::Placer::operator()(const Particle& p) const {
    // Where emission places were recorded, back into the system's space.
    switch (type) {
        case PositionType::Free:
            return p.pos + worldToNode.apply(p.startPos);
        case PositionType::Relative:
            // Cancels the node's movement since birth: born with the node at x 100 and drawn with
            // it at x 130, the particle is shifted by -30 and so stays behind.
            return p.pos + (p.startPos - here);
        case PositionType::Grouped:
            break;
    }
    return p.pos;
}

// Positions are in the node's own space, the same centres draw() uses before applying its
// transform.
std::vector<Vec2> ParticleSystem::getParticlePositions() const {
    std::vector<Vec2> out;
    Placer place = placer();
    for (const Particle& p : particles_)
        out.push_back(place(p));
    return out;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!texture_ || particles_.empty()) return;
    float opacity = getDisplayedOpacity() / 255.0f;
    Placer place = placer();

    quads_.clear();
    quads_.reserve(particles_.size());
    for (const Particle& p : particles_) {
        Vec2 c = place(p);
        float h = p.size * 0.5f;
        float r = -degToRad(p.rotation);  // clockwise degrees
        float cs = std::cos(r), sn = std::sin(r);
        // Turns a corner offset about the particle's centre in node space, then applies the node's
        // transform, so the node's scale and rotation affect the quads too.
        auto corner = [&](float x, float y) {
            return transform.apply(Vec2(c.x + x * cs - y * sn, c.y + x * sn + y * cs));
        };
        Color4B col = premultiply(Color4F(clamp01(p.color.r), clamp01(p.color.g), clamp01(p.color.b),
                                          clamp01(p.color.a) * opacity));
        Quad q;
        q.tl = {corner(-h, h), col, 0, 0};
        q.bl = {corner(-h, -h), col, 0, 1};
        q.tr = {corner(h, h), col, 1, 0};
        q.br = {corner(h, -h), col, 1, 1};
        quads_.push_back(q);
    }
    // Textures are premultiplied: the file's SRC_ALPHA source factor is already in the colours.
    BlendFunc blend = blend_;
    // Keeping SRC_ALPHA would multiply by alpha twice: white at alpha 0.5 is already 0.5 and would
    // add only 0.25. Only the local copy changes, so blend_ keeps the file's value.
    if (blend.src == kGlSrcAlpha) blend.src = kGlOne;
    renderer.drawQuads(texture_.get(), quads_.data(), quads_.size(), blend);
}

}  // namespace engine
