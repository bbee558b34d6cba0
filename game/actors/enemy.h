#pragma once
// What every enemy box shares: the patrol between two x bounds read from its element (turning at the
// bounds, at walls and at steep slopes), the rule that decides who wins when the ball touches it, and the
// score, achievements and sounds of its death. The kinds (RollBox, NinjaBox, TaranBox and those made from
// them) add their looks, their own moves and their own answers to a kick.
//
// A box is made by its level's factory (Level::createRollBox and the like), which constructs it and then
// calls createCharacter(name) to make its sprite and body from the element of that name.

#include <string>

#include "engine/log.h"
#include "engine/ref.h"
#include "game/actors/live_object.h"
#include "game/level/level.h"

class Enemy : public LiveObject {
  public:
    Enemy(Level* level, const char* name);
    ~Enemy() override;

    float x1 = 0, x2 = 0;  // patrol bounds, sprite x in points; both 0: no patrol
    int direction = 0;     // -1 drives left, +1 right, anything else stands still
    int score = 0;         // paid by the box's death
    int achievement = 0;   // the element's "ach": given when the box dies the way that number asks
    float lookTimer = 2.5f;
    std::string name;

    virtual void createAnimation();
    virtual void createCharacter(const char* name);
    virtual void changeDirection();
    // True when the box strikes this time: the ball did not come down on it from above.
    virtual bool Fight();

    void update(float dt) override;
    void Die() override;
    void Kill() override;
    void Crush() override;
    void Drawn() override;
    void Fall() override;
    void Kick() override;

    void goLeft();
    void goRight();
    // Something dynamic that the ball leans on touches the box: the ball is pushing it against the box.
    bool isPushed() const;

    // The frame lists the kinds share: looking about while standing, and anger.
    static const char* const kLookFrames;
    static const char* const kAngerFrames;

    // A ball knocked down to its last life by this box earns this achievement (0: none).
    virtual int winningBlowAchievement() const { return 0; }
    // Whether the ball is thrown about by the kicks it exchanges with this box.
    virtual bool movesBallByKicks() const { return true; }

  protected:
    // The sprite of frame `frame` and the body of the element, bound to this box and never asleep. An element
    // without shapes gets a box the size of the picture, so a box placed by a point alone still plays.
    void makeSpriteAndBody(const char* name, const char* frame);
    void playSound(const char* sound);
    // A killed box's picture: squashed flat on the ground whichever face was down, then gone, so dead boxes
    // do not litter the way looking like things to stand on.
    void layDown();
    void runAnimation(const char* animation);
    bool ballAlive() const;
    bool isBossSprite() const;
};

// The factories' shared part: counts the box's worth towards the level's maximum while the level is being
// built (not on boss levels), makes it only when the restart rule lets it come back, and refuses an element
// the file does not have (its worth would keep the gold medal out of reach).
template <typename T>
T* spawnEnemy(Level& level, const std::string& name, const char* kind, int worth) {
    if (!level.doc.has(name)) {
        engine::log("level %02d: %s \"%s\" not created: the level file has no such element", level.number,
                    kind, name.c_str());
        return nullptr;
    }
    const bool counts = !level.inScene && !level.isBoss;
    if (counts) level.maxScore += worth;
    if (!level.shouldCreate(name)) return nullptr;
    engine::Ptr<T> box = engine::make<T>(&level, name.c_str());  // kept by the level
    box->createCharacter(name.c_str());
    if (!box->body) {
        // The element is there but no body could be made of it (the reader said why).
        if (counts) level.maxScore -= worth;
        engine::log("level %02d: %s \"%s\" not created: it has no body", level.number, kind, name.c_str());
        return nullptr;
    }
    return box.get();
}
