#pragma once
// The layer of one played level: its physics world, the sprites and bodies its file describes, its joints,
// and the services the level scripts build the rest with (bodies and sprites by element name, object
// factories, look-ups, animations).
//
// Every body made from the file has a sprite: the drawn one, or an invisible one that only carries the
// element name. The sprite's user data is the element name; a game object's sprite carries the object as its
// user object. physics::record(body)->sprite holds it.

#include <box2d/box2d.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/level/body_index.h"
#include "game/level/level_file.h"
#include "physics/world.h"

class GameObject;
class LiveObject;
class Player;
class InGameMenu;
class Background;
class KeyDoor;
class RollBox;
class TaranBox;
class NinjaBox;
class BombBox;
class AlienBox;
class BoomBox;
class BossBox;
class Water;
class Blade;
class Button;
class Presser;
class MovePlatform;
class LaserTurner;
class Graviton;
class Door;
class Platform;
class Laser;
class Conveer;
class Lift;
class Hammer;
class Trolley;
class LaserWheel;
class LaserLine;
class Stairs;
class Emitter;
// --- added for the level loop, score and contacts ---
class GameObject;
class LevelHud;
class ContactListener;
namespace engine {
class ClippingNode;
class SpriteBatchNode;
class KeyListener;
class Renderer;
}  // namespace engine
// --- end of additions ---

// A camera view point: x in points, f a fraction of the screen width, y in points.
struct ViewPoint {
    float x = 0, f = 0, y = 0;
};

// The few rules of a script that the base construction itself needs (it runs before the script's own
// constructor, where virtual hooks still answer for the base class).
struct LevelBuildRules {
    // Bodies and sprites move apart vertically on screens wider than 16:9.
    bool spreadsOnUltraWide = false;
    // The checkpoint the ball starts at when `reached` was the last one passed; null: that one.
    int (*startCheckPoint)(int reached) = nullptr;
};

class Level : public engine::Layer {
  public:
    using BuildRules = LevelBuildRules;

    // Level n (1..75) from "level_%02d.xml".
    explicit Level(int n, const BuildRules& rules = {});
    // Level n's rules with any level file (the shell's --level-file, tools, tests); an empty name is the
    // level's own file. A missing or broken file gives a level built as far as the file allows.
    Level(int n, const std::string& fileName, const BuildRules& rules = {});
    static engine::Ptr<Level> create(int n);
    static engine::Ptr<Level> createFromFile(const std::string& fileName, int n = 1);
    ~Level() override;

    // --- fields, in the order the game declares them ---
    b2Body* frameLeft = nullptr;
    b2Body* frameRight = nullptr;
    int number = 1;
    int vol = 1;
    int state = 0;  // 0 playing, 1 won, 2 lost
    bool isBoss = false;
    bool musicReady = false;
    LevelFile doc;
    pugi::xml_node root;
    std::unique_ptr<physics::World> world;
    b2Body* ground = nullptr;
    engine::Rect bounds;
    float leftLimit = 0;
    float winX = 0;
    std::vector<ViewPoint> viewPoints;
    std::vector<engine::Vec2> checkPoints;
    Player* player = nullptr;  // not owned
    bool leftPressed = false, rightPressed = false, jumpPressed = false;
    float impulseScale = 1.0f;
    int segmentScore = 0, maxScore = 0, segmentStars = 0, segmentKills = 0, segmentJumps = 0;
    float segmentBlast = 0;
    InGameMenu* menu = nullptr;        // not owned
    Background* background = nullptr;  // not owned
    bool inScene = false;
    float startHealth = 30;
    b2Body* winTeleport = nullptr;
    float gravity = 15;
    bool isTab4 = false;
    KeyDoor* keyDoor = nullptr;
    std::vector<engine::Node*> emitters, stairs;  // not owned
    // Volume 2: the front land strip's clipping node (its stencil takes the waters' shapes), the decor batch,
    // the strip's lift, and the x of the level's left edge, each water's two edges and the right edge.
    engine::ClippingNode* landClip = nullptr;       // not owned
    engine::SpriteBatchNode* decorBatch = nullptr;  // not owned
    float landOffset = 0;
    std::vector<float> decorEdges;
    // Volume 5: the clipping node that shows the cave wall only inside the cave's outline, and which keys
    // open which doors where a level shuffles them (key door k >= 2 takes entry k - 2).
    engine::ClippingNode* caveClip = nullptr;  // not owned
    std::vector<int> shuffledKeys;

    // ----- volume 5's decor (decor_vol5.cpp) -----
    // The cave wall, bats and pieces, thorns, stairs, guns and the exit door.
    void createDecorVol5();
    void createCaveVol5();
    // A ball starting a cave level from its beginning rolls in spinning (radians a second).
    void startSpinVol5();
    static constexpr float kStartSpin = 5;

    // --- construction services, by element name ---
    // The element's body with an invisible name-carrying sprite; null (logged) when the element is missing or
    // cannot be placed.
    b2Body* createBody(const std::string& name);
    // A sprite of frame `frame` placed by the element `name`, added to the layer at z 5 x "z". A missing
    // frame gives an empty sprite (the frame cache logs it).
    engine::Sprite* createSpriteWithGraphics(const std::string& name, const std::string& frame,
                                             bool isPiece = false);
    engine::Sprite* createSprite(const std::string& name) {
        return createSpriteWithGraphics(name, name, false);
    }
    // The sprite, then the body, whose sprite it becomes.
    b2Body* createSpriteWithGraphicsAndBody(const std::string& name, const std::string& frame);
    b2Body* createSpriteAndBody(const std::string& name) {
        return createSpriteWithGraphicsAndBody(name, name);
    }
    // Every joint of "joints", numbered 1, 2, ... in document order (the numbers getJoint answers to).
    void createJoints();

    // --- look-ups ---
    engine::Sprite* getSprite(const std::string& name) const;
    b2Body* getBody(const std::string& name) const;
    b2Joint* getJoint(int n) const;
    // Joint n when it is a revolute joint (the motors scripts drive); null, logged, when it is not.
    b2RevoluteJoint* revoluteJoint(int n);
    // The game object on the body's sprite, or null.
    GameObject* getBodyObject(b2Body* body) const;
    static bool isSprite(const std::string& frame);
    // The body's sprite, or null: the one way from a body to its sprite.
    static engine::Sprite* spriteOf(const b2Body* body);

    // --- object factories ---
    // The classes they make belong to the actors and mechanisms; until those are built each factory logs and
    // answers null.
    RollBox* createRollBox(const std::string& name);
    TaranBox* createTaranBox(const std::string& name);
    NinjaBox* createNinjaBox(const std::string& name);
    BombBox* createBombBox(const std::string& name);
    AlienBox* createAlienBox(const std::string& name);
    BoomBox* createBoomBox(const std::string& name);
    BossBox* createBossBox(int n);
    Water* createWater(const std::string& name, float f);
    Blade* createBlade(const std::string& name);
    Button* createButton(const std::string& name);
    Presser* createPresser(const std::string& name);
    MovePlatform* createMovePlatform(const std::string& name);
    LaserTurner* createLaserTurner(const std::string& name);
    Graviton* createGraviton(const std::string& name);
    Door* createDoor(const std::string& name, Button* button);
    Platform* createPlatform(const std::string& name, Button* button);
    Laser* createLaser(const std::string& name, Presser* presser);
    Conveer* createConveer(const std::string& name, Presser* presser);
    Lift* createLift(const std::string& name, Presser* presser);
    Hammer* createHammer(const std::string& name, Presser* presser);
    Trolley* createTrolley(const std::string& name, Presser* presser);
    LaserWheel* createLaserWheel(const std::string& name, Presser* presser);
    LaserLine* createLaserLine(const std::string& name, LaserTurner* turner);
    KeyDoor* createKeyDoor(int k);
    Stairs* createStairs(const std::string& name);
    Emitter* createEmitter(const std::string& name);
    // Sprite "beam" with its body; the sprite's tag is 500.
    b2Body* createBeam(const std::string& name);
    // Sprite "steelPlank" with its body, marked as steel.
    b2Body* createPlank(const std::string& name);

    // ----- volume 2's land and decor (land_vol2.cpp) -----
    void createLandClipVol2();
    void createLandVol2();
    void createBushAndMushVol2();
    void createGrassVol2(float from, float to);
    // Where the grass between two water edges goes (x in points).
    static std::vector<float> grassPlaces(float from, float to);
    // After the joints: the decor batch, bushes, mushrooms and grass between the recorded edges.
    void layDecorVol2();

    // ----- volume 4's decor and teleports (decor_vol4.cpp, mechanisms/teleport.cpp) -----
    // The idle pictures with their random pauses, the speed-up pads, the gravitons and the exit teleport.
    void createDecorVol4();
    // The picture and sparks of the teleport the ball comes out of; it comes out when the attempt starts
    // at the beginning.
    void createEntranceTeleport();
    // The exit teleport becomes `winTeleport`, with its sparks.
    void createExitTeleport();
    // Turns the world's gravity to (0, y) and wakes every body, so that nothing asleep hangs in the air.
    void setGravityY(float y);
    // The rays of the alien boxes that fire this frame (actors/alien_box.cpp).
    void drawAlienRays(engine::Renderer& renderer, const engine::AffineTransform& transform);

    // --- animations (frame lists) ---
    void createAnimation(const std::string& name, const std::string& base, const std::string& list,
                         bool restore, bool loop);
    bool runAnimation(engine::Sprite* sprite, const std::string& name);
    void stopAnimation(engine::Sprite* sprite, const std::string& name);
    bool isAnimation(engine::Sprite* sprite, const std::string& name) const;
    bool isAnimated(engine::Sprite* sprite) const;
    static int hash(const std::string& text);

    // Puts the sprite on its body: position x PTM_RATIO, rotation -angle in degrees.
    void synchSpriteWithBody(engine::Sprite* sprite, b2Body* body);

    const LevelUnits& units() const { return units_; }

    // The level's own random generator, seeded from the session's levelSeed: every random draw in a level
    // comes from here, so a recording replays exactly.
    std::mt19937 random;

    // ===== a level's own rules: each script overrides the hooks it needs; the defaults are every other
    // level's behaviour =====
    // The camera's extra rule, after the view points and the volume's own rules: c is the ball's place as a
    // fraction of the screen width, d the height the camera centres on (points).
    virtual void adjustCamera(float& c, float& d, float px, float py) const;
    // In space, how far below the ball (a share of the screen height) the camera centres once the ball
    // climbs.
    virtual float spaceCameraLead() const { return 0.1f; }
    // The extra shift of the camera on screens wider than 16:9; u is the ball's x as a fraction of the level.
    virtual void adjustWideCamera(float u, float& c, float& k) const;
    // Achievements of this level given on a win in story mode, beside the tables many levels share.
    struct WinCounts {
        int kills = 0, stars = 0, jumps = 0;
        float time = 0, health = 0;
    };
    virtual void giveWinAchievements(const WinCounts& counts);
    // False where this level never crushes the object (squeezed between two bodies).
    virtual bool mayCrush(const LiveObject& object) const;
    // True where this level crushes the object whatever its contacts (checked every frame it lives).
    virtual bool crushesAnyway(const LiveObject&) const { return false; }
    // False where an enemy box does not count as pushed by the ball (it then turns at its patrol bounds).
    virtual bool boxMayBePushed(const LiveObject&) const { return true; }
    // Whether crushing adds up the contacts' impulses; boss levels take no crush by pushing.
    virtual bool sumsCrushImpulses() const { return !isBoss; }
    // True where the ball drops through a one-sided platform it would stand on elsewhere.
    virtual bool ballDropsThrough(const b2Body* ball) const;
    // True where the ball may not jump.
    virtual bool noJumpAt(engine::Vec2 ballPosition) const;
    // The ball jumped from the given place (level rules count jumps in zones).
    virtual void ballJumped(engine::Vec2 ballPosition);
    // A live object touched a deadly body.
    virtual void deadlyTouched(LiveObject& victim);
    // True where a laser turret at x (points) is walled off from the ball at ballX: it is silent and does not
    // frighten the ball.
    virtual bool laserOutOfEarshot(float /*x*/, float /*ballX*/) const { return false; }
    // True where a laser switch turned off for good stays off after every restart, whichever checkpoint the
    // attempt resumes at.
    virtual bool laserSwitchesStayOff() const { return false; }
    // The ball came out of the entry teleport.
    virtual void ballUnfrozen();
    // Score paid in quick bursts: the HUD's bar catches up instead of restarting.
    virtual bool paysScoreInBursts() const { return false; }
    // How many extra pieces a long sprite has, and where piece i sits (x in points).
    virtual int longSpritePieces(const std::string& name, int pieces) const;
    virtual float longPieceX(const std::string& name, int i, float x) const;
    // How a water cuts the volume-2 land strip: its picture's width times this; 0 cuts nothing.
    virtual float landCutWidth(float /*current*/) const { return 1; }
    // The background picture is centred (and lowered by this many points) instead of scrolling.
    virtual bool centresBackground() const { return false; }
    virtual float backgroundDrop() const { return 0; }
    // The factory's machines: a conveyor belt's horizontal scale (its picture repeats every 118 points of
    // it), and whether a hammer landing at x (points) is heard.
    virtual float beltScaleX() const { return 1.355f; }
    virtual bool hammerHeardAt(float /*x*/) const { return true; }
    // Whether a gun at (x, y) (points) is heard firing.
    virtual bool emitterHeardAt(float /*x*/, float /*y*/) const { return true; }
    // ===== end of a level's own rules =====

    // ===== play: the per-frame loop and camera (level_loop.cpp), win, loss, checkpoints and score
    // (level_score.cpp), contacts and physics services (contact_listener.cpp). Added by the loop's owner.
    // =====
    static constexpr float kMaxStep = 1.0f / 30.0f;  // the physics never steps longer than this
    float camSpeed = 0;                              // smoothed ball speed of the volume 4 camera, m/s
    float scrollFraction = 0;                        // 0 at the level's left edge, 1 at its right
    LevelHud* hud = nullptr;                         // not owned: the in-level menu registers itself

    void update(float dt) override;
    void updatePhysicsAndObjects(float dt);
    void updateCamera(float dt);
    // Draws the level as usual, then the ropes over it.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void ShakeIt(float amplitude, int points);

    void earnScore(int points, float delay, bool pending);
    void putIntoLevelScore();
    bool overCheckPoint(const std::string& name) const;
    bool shouldCreate(const std::string& name) const;
    void win(float delay);
    void lose(float delay);
    void noWay(bool stuck);
    void spitPlayer(bool slow);
    void unfrozePlayer();
    void next();
    void reset();

    void SetCollide(b2Body* body, int group);
    void ResetCollide(b2Body* body);
    b2Body* GetBodyAtPoint(const b2Vec2& point);
    void CleanBullets();

    // Destroys a body now, or at the end of the object pass when called from inside it (or later still when
    // the world is locked), so the pass never walks onto a freed body.
    void destroyBody(b2Body* body);
    // The level keeps every game object it made until it goes.
    void keepObject(GameObject* object);
    size_t objectCount() const { return objects_.size(); }
    engine::Size designSize() const { return design_; }
    // The ball's body, or null once it is gone.
    b2Body* playerBody() const;
    // Frames of the loop run so far (0 before the first).
    long frameCount() const { return frames_; }

  protected:
    // Flags and sticks of the checkpoints; the ball at the one reached.
    void placeCheckPoints();
    void installContactListener();
    void checkPointTest();
    void winTest();
    void teleportExit();
    void contactPass(b2Body* body);
    void levelClock(float dt);

  private:
    // Held through types complete here, so the level's own file needs none of the actors' headers.
    std::shared_ptr<ContactListener> contactListener_;
    std::vector<engine::Ptr<engine::Node>> objects_;
    std::vector<b2Body*> doomed_;  // bodies to destroy when the object pass ends
    bool inObjectPass_ = false;
    long frames_ = 0;
    // ===== end of play =====
  public:
  protected:
    void loadResources(const std::string& fileName);
    void initPhysics();
    void createFrame();
    void createCheckPoints();
    void createStars();
    void createPlayer();
    // The joint just made (number n in the file) goes to the mechanism on its bodies that runs on it.
    void handJointToObject(b2Joint* joint, int n);
    // A game object's sprite goes back to its resting frame before another animation runs.
    static void restoreObjectFrame(engine::Sprite* sprite);
    void createPrecipices();  // precipice.cpp
    void createViewPoints();
    void createBodies();

  private:
    void build(int n, const std::string& fileName);
    BuildRules rules_;
    b2Body* bodyFromElement(const std::string& name, engine::Ptr<engine::Sprite> sprite);
    bool ultraWide() const;
    void moveBodyOnUltraWideRatio(b2Body* body);
    void moveSpriteOnUltraWideRatio(engine::Sprite* sprite);
    void forgetJoint(b2Joint* joint);

    LevelUnits units_;
    engine::Size design_;
    std::unordered_map<int, b2Joint*> joints_;  // by number; entries go when the joint does
    mutable BodyIndex bodyIndex_;               // getBody's answers by name
};
