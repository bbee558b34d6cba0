#include "game/level/level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/animation.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "game/app/game.h"
#include "game/host/native_utils.h"
#include "game/level/frame_list.h"
#include "game/level/numbered.h"
#include "game/mechanisms/teleport.h"
#include "physics/shapes.h"

namespace {

constexpr float kRadToDeg = 57.29578f;
// Screens wider than this ratio get the extra placement steps below.
constexpr float kSixteenNinths = 16.0f / 9.0f;
// A long sprite's extra pieces are named with one appended letter, a to z.
constexpr int kMaxLongPieces = 26;
// "z" values beyond this are clamped so that 5 x z stays an int.
constexpr int kMaxZ = 1 << 24;

// Levels drawn from pictures of their own ("Level_%02d"); the other bosses are drawn from the volume's shared
// atlas. The pieces of space and the caves are large, so one shared texture holds no more than a few levels
// of them: each of their levels has its own.
bool hasOwnAtlas(int n) {
    return (n >= 1 && n <= 29) || (n >= 31 && n <= 45) || (n >= 46 && n <= 59) || (n >= 61 && n <= 75);
}

// Replaces NaN and both infinities; every finite value passes unchanged.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

// ---------- construction ----------

Level::Level(int n, const BuildRules& rules) : rules_(rules) {
    build(n, numbered("level_%02d.xml", std::clamp(n, 1, Game::kLevelCount)));
}

Level::Level(int n, const std::string& fileName, const BuildRules& rules) : rules_(rules) {
    build(n, fileName.empty() ? numbered("level_%02d.xml", std::clamp(n, 1, Game::kLevelCount)) : fileName);
}

engine::Ptr<Level> Level::create(int n) {
    return engine::make<Level>(n);
}

engine::Ptr<Level> Level::createFromFile(const std::string& fileName, int n) {
    return engine::make<Level>(n, fileName);
}

// The world is reset by hand because its goodbye callback uses joints_, which is declared after
// world and would otherwise be destroyed before it.
Level::~Level() {
    // Bodies go with the world; their records release the sprites, whose user objects are the game objects.
    world.reset();
}

void Level::build(int n, const std::string& fileName) {
    if (n < 1 || n > Game::kLevelCount) {
        engine::log("level: number %d is not 1..%d; playing by the rules of %d", n, Game::kLevelCount,
                    std::clamp(n, 1, Game::kLevelCount));
        n = std::clamp(n, 1, Game::kLevelCount);
    }
    number = n;
    vol = Game::levelVolume(n);
    isBoss = n % Game::kLevelsPerVolume == 0;
    gravity = vol == 4 ? 13.0f : 15.0f;
    isTab4 = NativeUtils::isTab4();
    // Each level and attempt draws its own numbers; the same seed replays the same level.
    random.seed(Game::sharedGame()->levelSeed ^ (uint32_t(n) * 2654435761u) ^
                (uint32_t(Game::sharedGame()->checkPoint) << 24));
    design_ = engine::Stage::instance().getWinSize();
    if (!(design_.width > 0) || !(design_.height > 0)) design_ = engine::Size(1024, 768);
    units_.H = design_.height;

    loadResources(fileName);
    initPhysics();
    createFrame();
    createPlayer();
    if (vol == 4) createEntranceTeleport();  // mechanisms/teleport.cpp
    if (Game::sharedGame()->gameMode == 0) {
        createCheckPoints();
        placeCheckPoints();  // flags, and the ball at the checkpoint reached (level_score.cpp)
        createStars();
    }
    createPrecipices();
    createViewPoints();
    createBodies();
    updateCamera(0);                     // the camera in place at once (level_loop.cpp)
    if (vol == 2) createLandClipVol2();  // land_vol2.cpp
    if (vol == 4) createDecorVol4();     // decor_vol4.cpp
    if (vol == 5) {
        createDecorVol5();  // decor_vol5.cpp
        startSpinVol5();
    }
}

void Level::loadResources(const std::string& fileName) {
    Game* game = Game::sharedGame();
    game->addGraphics("Level");
    game->addGraphics("LevelGrad");
    game->addGraphics(numbered("Player_%02d", game->chrtNum));
    if (hasOwnAtlas(number)) game->addGraphics(numbered("Level_%02d", number));
    game->addGraphics(numbered("Volume_%02d", vol));
    if (vol == 2) game->addGraphics("Volume_02a");
    doc.load(fileName);
    root = doc.root();
}

// The same names as loadResources, the background and the HUD load, and the level's own atlases that
// cleanLevelResources lets go: kept beside loadResources so that the two lists change together.
std::vector<std::string> Game::levelPictures(int n) const {
    const int v = levelVolume(n);
    std::vector<std::string> names = {"Level", "LevelGrad", numbered("Player_%02d", chrtNum),
                                      numbered("Volume_%02d", v), "Achievements"};
    if (v == 2) names.push_back("Volume_02a");
    // Space's teleports: the textures of their sparks.
    if (v == 4 && !isBossLevel(n)) names.push_back("teleportIn");
    if (startsInTeleport(n)) names.push_back("teleportOut");
    if (v >= 1 && v <= 4) names.push_back(numbered("Back_%02d", v));
    if (hasOwnAtlas(n)) names.push_back(numbered("Level_%02d", n));
    // The enemies a volume's levels use (their factories load them), and the boss's own pictures.
    static const std::vector<std::vector<const char*>> kEnemies = {
        {},
        {"RollBox", "TaranBox"},
        {"RollBox", "NinjaBox"},
        {"RollBox", "NinjaBox", "TaranBox", "BombBox"},
        {"RollBox", "NinjaBox", "TaranBox", "AlienBox"},
        {"RollBox", "NinjaBox", "TaranBox", "BoomBox"},
    };
    if (v >= 1 && v <= 5)
        for (const char* enemy : kEnemies[size_t(v)])
            names.push_back(enemy);
    if (isBossLevel(n)) names.push_back(numbered("Boss_%d", v));
    for (const char* suffix : {"a", "b", "c", "d", "w"})
        names.push_back(numbered("Level_%02d", n) + suffix);
    for (std::string& name : names)
        name += ".png";
    return names;
}

void Game::prefetchLevelPictures(int n) const {
    if (n >= 1 && n <= kLevelCount) engine::TextureCache::instance().prefetch(levelPictures(n));
}

void Level::initPhysics() {
    // World y points up, so gravity is passed as a negative y.
    world = std::make_unique<physics::World>(b2Vec2(0, -gravity));
    // Box2D destroys a body's joints along with the body. This callback drops them from joints_,
    // so getJoint cannot hand out a freed pointer.
    world->setJointGoodbye([this](b2Joint* j) { forgetJoint(j); });
    installContactListener();  // contact_listener.cpp
    b2BodyDef def;
    def.type = b2_staticBody;
    ground = world->createBody(def);
    engine::Ptr<engine::Sprite> carrier = engine::Sprite::create();
    // The ground gets a name-carrying sprite like the other bodies, so code that goes from a body
    // to its sprite needs no special case for it.
    carrier->setUserData("ground");
    physics::record(ground)->sprite = carrier;
}

void Level::createFrame() {
    const FileRect fr = doc.readFrame();
    bounds = fr.toPoints(units_);
    if (!std::isfinite(bounds.origin.x) || !std::isfinite(bounds.origin.y) ||
        !std::isfinite(bounds.size.width) || !std::isfinite(bounds.size.height)) {
        engine::log("level %s: \"frame\" is not finite; the design area is the level",
                    doc.fileName().c_str());
        bounds = engine::Rect(0, 0, design_.width, design_.height);
    }
    if (isBoss) bounds.size.width = design_.width;
    frameLeft = doc.has("frameLeft") ? createBody("frameLeft") : nullptr;
    frameRight = doc.has("frameRight") ? createBody("frameRight") : nullptr;
    leftLimit = bounds.minX();
    if (vol == 2) decorEdges.push_back(bounds.minX());
    winX = bounds.maxX() + 35;
    if (isBoss && vol <= 3) {
        winX = bounds.maxX();
        if (frameRight)
            frameRight->SetTransform(b2Vec2(design_.width / PTM_RATIO, frameRight->GetPosition().y),
                                     frameRight->GetAngle());
    }
}

void Level::createCheckPoints() {
    for (const FilePoint& p : doc.readCheckPoints()) {
        const engine::Vec2 at = units_.toPoints(p);
        // A skipped checkpoint leaves no gap: the ones after it move down one index.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
            engine::log("level %s: a checkpoint is not finite; skipped", doc.fileName().c_str());
            continue;
        }
        checkPoints.push_back(at);
    }
}

void Level::createViewPoints() {
    viewPoints.clear();
    for (const ViewPointDesc& v : doc.readViewPoints()) {
        // x is scaled to points and f is kept as it is. The file measures h downwards from the
        // top, so with H = 768 and a scaled h of 100, y becomes 668.
        const ViewPoint p{kFileUnit * v.x, v.f, units_.H - kFileUnit * v.h};
        if (!std::isfinite(p.x) || !std::isfinite(p.f) || !std::isfinite(p.y)) {
            engine::log("level %s: a view point is not finite; skipped", doc.fileName().c_str());
            continue;
        }
        viewPoints.push_back(p);
    }
    // Repeats the last point 100 points further right, so the list ends in a stretch with constant
    // f and y. A single point thus becomes two, while an empty list stays empty.
    if (!viewPoints.empty()) {
        ViewPoint last = viewPoints.back();
        last.x += 100;
        viewPoints.push_back(last);
    }
}

void Level::createBodies() {
    // Tries every number up to the limit, so gaps in the file's numbering are fine and bodies are
    // made in number order, not document order.
    for (int n = 0; n <= kMaxBodyNumber; ++n) {
        const std::string name = "body_" + std::to_string(n);
        if (pugi::xml_node e = doc.element(name)) {
            // An "image" attribute names the frame to draw; without it the body gets only an
            // invisible carrier sprite.
            if (pugi::xml_attribute image = e.attribute("image"))
                createSpriteWithGraphicsAndBody(name, image.value());
            else
                createBody(name);
        }
        if (vol == 3) {
            // Links share the counter but do not depend on a body_ element of the same number.
            // They all draw the frame "chain".
            const std::string link = "link" + std::to_string(n);
            if (doc.has(link)) createSpriteWithGraphicsAndBody(link, "chain");
        }
    }
}

// ---------- bodies and sprites ----------

b2Body* Level::bodyFromElement(const std::string& name, engine::Ptr<engine::Sprite> sprite) {
    // Volume 4 is the one volume whose chains are left open.
    b2Body* body = buildBody(*world, doc.readBody(name), units_, /*closeChains=*/vol != 4, doc.fileName());
    if (body) physics::record(body)->sprite = std::move(sprite);
    return body;
}

b2Body* Level::createBody(const std::string& name) {
    // The carrier is not added to the layer, so it is not drawn and getSprite does not find it;
    // the body's record keeps it.
    engine::Ptr<engine::Sprite> carrier = engine::Sprite::create();
    carrier->setUserData(name);
    b2Body* body = bodyFromElement(name, carrier);
    if (!body) return nullptr;
    // Only volume 5 gives the carrier a position and rotation; elsewhere it serves just for its
    // name.
    if (vol == 5) {
        carrier->setPosition(body->GetPosition().x * PTM_RATIO, body->GetPosition().y * PTM_RATIO);
        carrier->setRotation(finiteOr(doc.readPlacement(name).rot, 0));
    }
    moveBodyOnUltraWideRatio(body);
    return body;
}

engine::Sprite* Level::createSpriteWithGraphics(const std::string& name, const std::string& frame,
                                                bool isPiece) {
    engine::Ptr<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(frame);
    const SpritePlacement p = doc.readPlacement(name);
    if (!p.found)
        engine::log("level %s: no element \"%s\"; its sprite sits at 0, 0", doc.fileName().c_str(),
                    name.c_str());
    const engine::Vec2 at = units_.toPoints(p.pos);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(p.dx) || !std::isfinite(p.dy) ||
        !std::isfinite(p.rot))
        engine::log("level %s: element \"%s\": sprite placement not finite; 0 instead",
                    doc.fileName().c_str(), name.c_str());
    sprite->setPosition(finiteOr(at.x, 0), finiteOr(at.y, 0));
    sprite->setAnchorPoint(engine::Vec2(finiteOr(p.dx, 0), finiteOr(p.dy, 0)));
    sprite->setRotation(finiteOr(p.rot, 0));
    if (vol == 5) {
        if (p.hasSx) sprite->setScaleX(finiteOr(p.sx, 1));
        if (p.hasSy) sprite->setScaleY(finiteOr(p.sy, 1));
    }
    sprite->setUserData(name);
    addChild(sprite, 5 * std::clamp(p.z, -kMaxZ, kMaxZ));
    moveSpriteOnUltraWideRatio(sprite);

    if (p.hasLong && !isPiece) {
        // A long sprite: extra pieces of 2048 points named frame + "a", "b", ... and one anchor for the
        // whole.
        const float length = kFileUnit * p.longLength;
        if (std::isfinite(length) && length > 0) {
            const int pieces =
                std::clamp(longSpritePieces(name, int(std::min(length / 2048.0f, float(kMaxLongPieces)))), 0,
                           kMaxLongPieces);
            std::vector<engine::Sprite*> all{sprite.get()};
            for (int i = 1; i <= pieces; ++i) {
                engine::Sprite* piece = createSpriteWithGraphics(name, frame + char('a' + i - 1), true);
                piece->setPositionX(longPieceX(name, i, piece->getPositionX() + 2046.5f * float(i)));
                all.push_back(piece);
            }
            const float dx = finiteOr(p.dx, 0);
            for (engine::Sprite* s : all) {
                const float w = s->getContentSize().width;
                if (w > 0) s->setAnchorPoint(engine::Vec2(length * dx / w, s->getAnchorPoint().y));
            }
        } else {
            engine::log("level %s: element \"%s\": \"long\" is not a usable length", doc.fileName().c_str(),
                        name.c_str());
        }
    }
    return sprite.get();
}

b2Body* Level::createSpriteWithGraphicsAndBody(const std::string& name, const std::string& frame) {
    engine::Ptr<engine::Sprite> sprite(createSpriteWithGraphics(name, frame, false));
    b2Body* body = bodyFromElement(name, sprite);
    // The sprite is already on the layer at this point, so it stays visible even when no body
    // could be made.
    if (!body) return nullptr;
    moveBodyOnUltraWideRatio(body);
    if (vol == 3) {
        if (frame == "steelPlank") physics::record(body)->isSteelPlank = true;
        if (frame == "sphere") physics::record(body)->isSphere = true;
    }
    // On wider screens the sprite takes its position and rotation from the body straight away,
    // replacing what the element gave it.
    if (design_.width / design_.height > kSixteenNinths) synchSpriteWithBody(sprite, body);
    return body;
}

void Level::synchSpriteWithBody(engine::Sprite* sprite, b2Body* body) {
    if (!sprite || !body) return;
    sprite->setPosition(body->GetPosition().x * PTM_RATIO, body->GetPosition().y * PTM_RATIO);
    physics::BodyRecord* r = physics::record(body);
    // A bullet ignores its body's angle and turns one more degree on each call.
    if (r && r->isBullet)
        sprite->setRotation(sprite->getRotation() + 1);
    else
        sprite->setRotation(-body->GetAngle() * kRadToDeg);
}

bool Level::ultraWide() const {
    return rules_.spreadsOnUltraWide && design_.width / design_.height > kSixteenNinths;
}

void Level::moveBodyOnUltraWideRatio(b2Body* body) {
    if (!body || !ultraWide()) return;
    // e is the share by which the screen exceeds 16:9. At a ratio of 2 it is 1 - 1.778 / 2 =
    // 0.111, so with H = 768 the shift is about 42.7 points, divided by PTM_RATIO for metres.
    const float e = 1 - kSixteenNinths / (design_.width / design_.height);
    const float shift = units_.H * e * 0.5f / PTM_RATIO;
    const b2Vec2 p = body->GetPosition();
    const bool lower = p.y * PTM_RATIO < units_.H * 0.5f;
    // Both halves move towards the middle line; a body exactly on it counts as upper and moves
    // down.
    body->SetTransform(b2Vec2(p.x, lower ? p.y + shift : p.y - shift), body->GetAngle());
}

// The same shift as for bodies, but in points. The two formulas must stay equal, or a sprite would
// part from its body.
void Level::moveSpriteOnUltraWideRatio(engine::Sprite* sprite) {
    if (!sprite || !ultraWide()) return;
    const float e = 1 - kSixteenNinths / (design_.width / design_.height);
    const float shift = units_.H * e * 0.5f;
    const float y = sprite->getPositionY();
    sprite->setPositionY(y < units_.H * 0.5f ? y + shift : y - shift);
}

// ---------- joints ----------

void Level::createJoints() {
    const BodyLookup bodies = [this](const std::string& name) { return getBody(name); };
    const JointLookup joints = [this](int n) { return getJoint(n); };
    for (const JointDesc& d : doc.readJoints()) {
        b2Joint* j = buildJoint(*world, d, units_, bodies, joints, doc.fileName());
        if (!j) continue;
        joints_[d.number] = j;
        handJointToObject(j, d.number);
    }
    if (vol == 2) layDecorVol2();  // land_vol2.cpp
}

void Level::forgetJoint(b2Joint* joint) {
    // The callback knows only the pointer, not the number, so the whole map is searched by value.
    std::erase_if(joints_, [joint](const auto& entry) { return entry.second == joint; });
}

// ---------- look-ups ----------

engine::Sprite* Level::spriteOf(const b2Body* body) {
    return dynamic_cast<engine::Sprite*>(physics::spriteOf(body));
}

engine::Sprite* Level::getSprite(const std::string& name) const {
    // Searches only the layer's direct children, so a body made by createBody has no match here.
    for (const auto& child : getChildren())
        if (child->getUserData() == name) return dynamic_cast<engine::Sprite*>(child.get());
    return nullptr;
}

b2Body* Level::getBody(const std::string& name) const {
    if (name == "Player") return playerBody();
    if (name == "ground") return ground;
    return world ? bodyIndex_.find(world->get(), name, ground) : nullptr;
}

b2Joint* Level::getJoint(int n) const {
    // Uses find because operator[] would insert an empty entry for an unknown number.
    auto it = joints_.find(n);
    return it == joints_.end() ? nullptr : it->second;
}

b2RevoluteJoint* Level::revoluteJoint(int n) {
    b2Joint* j = getJoint(n);
    if (j && j->GetType() == e_revoluteJoint) return static_cast<b2RevoluteJoint*>(j);
    engine::log("level %02d: joint %d is %s; its motor is not driven", number, n,
                j ? "not a revolute joint" : "missing");
    return nullptr;
}

bool Level::isSprite(const std::string& frame) {
    return engine::FrameCache::instance().findSpriteFrame(frame) != nullptr;
}

// ---------- a level's own rules: what every level without a rule of its own does ----------

void Level::adjustCamera(float&, float&, float, float) const {}
void Level::adjustWideCamera(float, float&, float&) const {}
void Level::giveWinAchievements(const WinCounts&) {}
bool Level::mayCrush(const LiveObject&) const {
    return true;
}
bool Level::ballDropsThrough(const b2Body*) const {
    return false;
}
bool Level::noJumpAt(engine::Vec2) const {
    return false;
}
void Level::ballJumped(engine::Vec2) {}
void Level::deadlyTouched(LiveObject&) {}
int Level::longSpritePieces(const std::string&, int pieces) const {
    return pieces;
}
float Level::longPieceX(const std::string&, int, float x) const {
    return x;
}

// ---------- factories ----------
// Each object kind defines its own factory in its own file.

b2Body* Level::createBeam(const std::string& name) {
    b2Body* body = createSpriteWithGraphicsAndBody(name, "beam");
    if (engine::Sprite* s = spriteOf(body)) s->setTag(500);
    return body;
}

b2Body* Level::createPlank(const std::string& name) {
    b2Body* body = createSpriteWithGraphicsAndBody(name, "steelPlank");
    // Set here for every volume, since createSpriteWithGraphicsAndBody marks steel only in volume
    // 3.
    if (body) physics::record(body)->isSteelPlank = true;
    return body;
}

// ---------- animations ----------

void Level::createAnimation(const std::string& name, const std::string& base, const std::string& list,
                            bool restore, bool loop) {
    // The first animation of a name stays, even when a later call brings another list.
    engine::AnimationCache& cache = engine::AnimationCache::instance();
    // Frames are looked up only on the first call for a name, so the atlases they come from must
    // be loaded by then.
    if (cache.hasAnimation(name)) return;
    engine::Ptr<engine::Animation> animation = engine::Animation::create();
    int missing = 0;
    std::string firstMissing;
    for (int k : parseFrameList(list)) {
        const std::string frame = frameName(base, k);
        if (engine::SpriteFrame* f = engine::FrameCache::instance().findSpriteFrame(frame)) {
            // Each listed frame lasts one unit, so "7-3" gives 5 frames and 5/30 s. Repeated
            // numbers are added again, which is how a frame is held.
            animation->addSpriteFrame(f, 1);
        } else if (missing++ == 0) {
            // A missing frame is left out, which shortens the animation; only the first name is
            // kept, so a long list costs one log line.
            firstMissing = frame;
        }
    }
    if (missing > 0)
        engine::log("animation \"%s\": %d frames missing from the loaded atlases (first \"%s\")",
                    name.c_str(), missing, firstMissing.c_str());
    animation->setDelayPerUnit(kFrameDelay);
    animation->setLoops(loop ? kAnimationForever : 1);
    animation->setRestoreOriginalFrame(restore);
    // Stored even when frames were missing, so later calls with this name return at the top and do
    // not log again.
    cache.addAnimation(animation, name);
}

bool Level::runAnimation(engine::Sprite* sprite, const std::string& name) {
    if (!sprite) return false;
    const int tag = hash(name);
    if (sprite->getActionByTag(tag)) return false;
    sprite->stopAllActions();
    restoreObjectFrame(sprite);
    engine::Animation* animation = engine::AnimationCache::instance().getAnimation(name);
    if (!animation) return false;
    engine::Ptr<engine::Animate> animate = engine::Animate::create(engine::Ptr<engine::Animation>(animation));
    animate->setTag(tag);
    sprite->runAction(animate);
    return true;
}

void Level::stopAnimation(engine::Sprite* sprite, const std::string& name) {
    if (sprite) sprite->stopActionByTag(hash(name));
}

bool Level::isAnimation(engine::Sprite* sprite, const std::string& name) const {
    return sprite && sprite->getActionByTag(hash(name)) != nullptr;
}

// True for any running action, whereas isAnimation asks about one name.
bool Level::isAnimated(engine::Sprite* sprite) const {
    return sprite && sprite->getNumberOfRunningActions() > 0;
}

int Level::hash(const std::string& text) {
    return animationHash(text);
}
