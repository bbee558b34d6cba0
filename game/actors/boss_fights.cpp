// The fights of the bosses, one class each, on the BossFight frame: props, the condition a lost attempt
// resumes in, the checkpoints the phases mark, and the phase machines step by step.

#include <initializer_list>
#include <string>

#include "engine/log.h"
#include "game/actors/boss_box.h"
#include "game/actors/boss_fight.h"
#include "game/actors/boss_fight_3.h"
#include "game/actors/boss_fight_4.h"
#include "game/actors/boss_fight_5.h"
#include "game/actors/ninja_box.h"
#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/actors/taran_box.h"
#include "game/mechanisms/blade.h"

namespace {

// A landing the boss waits for in a phase comes at the latest this long after its jump (seconds): a boss
// that came down on something it does not count as ground goes on all the same.
constexpr float kLandingAtLatest = 3;
// A hopping boss that found no moment to tire just before landing tires anyway this long after its limit.
constexpr float kTireAtLatest = 1;

bool gone(const Enemy* e) {
    return !e || !e->alive;
}

// What the fights of bosses 1 and 2 share: the steps of a phase with the time spent in each, and the hopping.
class FightBase : public BossFight {
  public:
    using BossFight::BossFight;

  protected:
    // Moves to step s and restarts the step's clock.
    void goTo(int s) {
        boss.step = s;
        stepTime = 0;
    }
    // The boss has come down from the jump this step began with.
    bool landed() const { return boss.justLanded || (boss.onGround == 1 && stepTime > kLandingAtLatest); }
    // Drives across to the other half; true once it has driven out past the far bound.
    bool crossed() {
        if (boss.direction == 0) {
            boss.direction = boss.onLeft() ? 1 : -1;
            boss.runStateAnimation("angry");
        }
        return boss.reachLimit();
    }
    // Waits standing for a second, looking on.
    void standAndWait() {
        boss.direction = 0;
        boss.timer = 1;
        boss.runStateAnimation("static");
    }
    // Hopping after the ball until it tires just before a landing (condition 4).
    void hop(float dt) {
        const Level* level = boss.level;
        const float H = level->designSize().height;
        const float y = boss.sprite ? boss.sprite->getPositionY() : 0;
        const float vy = boss.body ? boss.body->GetLinearVelocity().y : 0;
        const bool aboutToLand = vy < 0 && y > H - 464 && y < H - 448;
        const bool late = boss.onGround == 1 && boss.hopTime > boss.hopLimit + kTireAtLatest;
        if (boss.hopTime > boss.hopLimit && (aboutToLand || late)) {
            boss.jumpInput = false;
            boss.BecomeTired();
            boss.timer = 3;
            boss.hopTime = 0;
        } else if (boss.timer <= 0) {
            boss.jumpInput = true;
            boss.hopTime += dt;
            const Player* ball = level->player;
            const float bx = ball && ball->sprite ? ball->sprite->getPositionX() : 0;
            const float x = boss.sprite ? boss.sprite->getPositionX() : 0;
            boss.leftInput = bx < x;
            boss.rightInput = bx > x;
        }
    }

    // A slave thrown out of the arena (over a wall, out of the screen) is lost, so its wave still ends.
    void dropStray(std::initializer_list<Enemy*> slaves) {
        const engine::Size d = boss.level->designSize();
        for (Enemy* e : slaves) {
            if (gone(e) || !e->sprite) continue;
            const engine::Vec2 p = e->sprite->getPosition();
            if (p.x < -64 || p.x > d.width + 64 || p.y < -64) {
                engine::log("level %02d: boss's slave \"%s\" left the arena; it is lost", boss.level->number,
                            e->name.c_str());
                e->Kill();
            }
        }
    }

    float stepTime = 0;
};

// ---------- boss 1: rolling, then waves of roll and ram boxes, then hopping ----------

class Fight1 : public FightBase {
  public:
    using FightBase::FightBase;

    RollBox* rollSlaves[2] = {nullptr, nullptr};    // kept by the level
    TaranBox* taranSlaves[2] = {nullptr, nullptr};  // kept by the level

    void resume(int checkPoint) override { boss.condition = checkPoint == 1 ? 3 : 4; }
    void startFirstPhase() override { boss.StartRolling(); }
    int checkPointFor(int c) const override { return c == 3 ? 1 : c == 4 ? 2 : 0; }

    void runPhases(float dt) override {
        stepTime += dt;
        dropStray({rollSlaves[0], rollSlaves[1], taranSlaves[0], taranSlaves[1]});
        if (boss.condition == 3) slaves();
        if (boss.condition == 4) hop(dt);
        if (boss.condition == 2 && boss.health == 30 && boss.timer <= 0) boss.StartSlaves();
    }

  private:
    void slaves() {
        switch (boss.step) {
            case 0:
                boss.timer = 1;
                goTo(1);
                break;
            case 1:
                if (boss.timer > 0) break;
                boss.Jump();
                boss.runStateAnimation("static");
                goTo(2);
                break;
            case 2:
                if (!landed()) break;
                rollSlaves[0] = boss.level->createRollBox(boss.onLeft() ? "rollBox2" : "rollBox1");
                rollSlaves[1] = nullptr;
                goTo(3);
                break;
            case 3:
            case 7:
                if (!gone(rollSlaves[0]) || !gone(rollSlaves[1])) break;
                if (!crossed()) break;
                standAndWait();
                goTo(boss.step == 3 ? 5 : 9);
                break;
            case 5:
            case 9:
                if (boss.timer > 0) break;
                boss.Jump();
                goTo(boss.step + 1);
                break;
            case 6:
                if (!landed()) break;
                rollSlaves[0] = boss.level->createRollBox("rollBox1");
                rollSlaves[1] = boss.level->createRollBox("rollBox2");
                goTo(7);
                break;
            case 10:
                if (!landed()) break;
                taranSlaves[0] = boss.level->createTaranBox("taranBox1");
                taranSlaves[1] = boss.level->createTaranBox("taranBox2");
                goTo(11);
                break;
            case 11:
                if (!gone(taranSlaves[0]) || !gone(taranSlaves[1])) break;
                boss.timer = 1;
                boss.runStateAnimation("angry");
                boss.setCondition(4);
                break;
            default:
                break;
        }
    }
};

// ---------- boss 2: saws sent across the arena, then three ninjas dropped on the ball, then rolling hops
// ----------

class Fight2 : public FightBase {
  public:
    using FightBase::FightBase;

    static constexpr int kNinjaWaves = 3;

    Blade* blades[2] = {nullptr, nullptr};  // kept by the level
    NinjaBox* ninja = nullptr;              // kept by the level
    int ninjaWaves = 0;

    void createProps() override {
        Level* level = boss.level;
        const char* guides[2] = {"body_6", "body_8"};
        for (int i = 0; i < 2; ++i) {
            blades[i] = level->createBlade(i == 0 ? "blade1" : "blade2");
            if (blades[i]) blades[i]->guideBody = level->getBody(guides[i]);
        }
        level->createJoints();
    }
    void resume(int checkPoint) override {
        if (checkPoint == 1)
            boss.condition = 3;
        else
            boss.StartRolling();
    }
    void startFirstPhase() override { boss.setCondition(5); }
    int checkPointFor(int c) const override { return c == 3 ? 1 : c == 2 ? 2 : 0; }
    bool hopsWhileRolling() const override { return true; }

    void runPhases(float dt) override {
        stepTime += dt;
        dropStray({ninja});
        if (boss.condition == 3) ninjas();
        if (boss.condition == 5) saws();
    }

  private:
    float W() const { return boss.level->designSize().width; }
    float x() const { return boss.sprite ? boss.sprite->getPositionX() : 0; }
    static float bladeX(const Blade* b) { return b && b->sprite ? b->sprite->getPositionX() : 0; }

    // Drives out past the far bound hopping; true once there.
    bool hopAcross() {
        if (boss.direction == 0) {
            boss.direction = x() < W() / 2 ? 1 : -1;
            boss.runStateAnimation("angry");
        }
        boss.jumpInput = true;
        const float bx = x();
        return (boss.direction == 1 && bx > boss.x2) || (boss.direction == -1 && bx < boss.x1);
    }

    void ninjas() {
        switch (boss.step) {
            case 0:
                standAndWait();
                goTo(1);
                break;
            case 1:
                if (boss.timer > 0) break;
                boss.Jump();
                boss.runStateAnimation("static");
                goTo(2);
                break;
            case 2: {
                if (!landed()) break;
                ++ninjaWaves;
                ninja = boss.level->createNinjaBox("ninjaBox1");
                // It drops onto the ball from above the screen.
                const b2Body* ball = boss.level->playerBody();
                if (ninja && ninja->body && ball) {
                    const float H = boss.level->designSize().height;
                    ninja->body->SetTransform(b2Vec2(ball->GetPosition().x, (H + 48) / PTM_RATIO), 0);
                    ninja->body->SetLinearVelocity(b2Vec2(0, 0));
                }
                goTo(3);
                break;
            }
            case 3:
                if (!gone(ninja)) break;
                if (!hopAcross()) break;
                if (ninjaWaves < kNinjaWaves)
                    goTo(0);
                else
                    goTo(4);
                break;
            case 4:
                boss.timer = 1;
                boss.runStateAnimation("angry");
                boss.StartRolling();
                break;
            default:
                break;
        }
    }

    // Blade b sent across from the side away from the boss: from the right when the boss is on the left half.
    void launch(Blade* b, bool fromRight) {
        if (!b || !b->body || boss.level->world->isLocked()) return;
        const float y = b->body->GetPosition().y;
        const float bx = x();
        if (fromRight) {
            b->body->SetTransform(b2Vec2((W() + 120) / PTM_RATIO, y), b->body->GetAngle());
            b->x1 = bx + 160;
            b->x2 = W() + 800;
            b->phase = -1;
        } else {
            b->body->SetTransform(b2Vec2(-2.5f, y), b->body->GetAngle());
            b->x1 = -800;
            b->x2 = bx - 160;
            b->phase = 1;
        }
        if (b->guideBody) b->guideBody->SetTransform(b->body->GetPosition(), b->guideBody->GetAngle());
        if (b->sprite) boss.level->synchSpriteWithBody(b->sprite, b->body);
    }
    bool passed(const Blade* b) const {
        if (!b || !b->body) return true;
        const float bx = bladeX(b);
        return (x() > W() / 2 && bx < -120 && b->phase < 0) ||
               (x() < W() / 2 && bx > W() + 120 && b->phase > 0);
    }
    static void stop(Blade* b) {
        if (b) b->phase = 0;
    }

    void saws() {
        // A saw turns back 160 points before the boss.
        for (Blade* b : blades) {
            if (!b) continue;
            if (x() <= W() / 2)
                b->x1 = x() + 160;
            else
                b->x2 = x() - 160;
        }
        switch (boss.step) {
            case 0:
                boss.runStateAnimation("static");
                boss.Jump();
                goTo(1);
                break;
            case 1:
            case 6:
                if (!landed()) break;
                boss.BecomeTired();
                boss.timer = 3;
                launch(blades[0], x() <= W() / 2);
                goTo(boss.step == 1 ? 2 : 7);
                break;
            case 2:
                if (!passed(blades[0])) break;
                stop(blades[0]);
                goTo(3);
                break;
            case 3:
                if (!hopAcross()) break;
                goTo(4);
                break;
            case 4:
                standAndWait();
                // Two tired spells come between these looks, so half health may already be passed here: the
                // ninjas come all the same.
                if (boss.health <= 30)
                    boss.StartSlaves();
                else
                    goTo(5);
                break;
            case 5:
                if (boss.timer > 0) break;
                boss.Jump();
                goTo(6);
                break;
            case 7: {
                const float b1 = bladeX(blades[0]);
                if ((!onLeftHalf() && b1 > W() / 2) || (onLeftHalf() && b1 < W() / 2) || !blades[0]) {
                    launch(blades[1], onLeftHalf());
                    goTo(8);
                }
                break;
            }
            case 8:
                if (passed(blades[0])) stop(blades[0]);
                if (passed(blades[1])) {
                    stop(blades[1]);
                    goTo(3);
                }
                break;
            default:
                break;
        }
    }
    bool onLeftHalf() const { return boss.onLeft(); }
};

}  // namespace

std::unique_ptr<BossFight> makeBossFight(BossBox& boss, int n) {
    switch (n) {
        case 1:
            return std::make_unique<Fight1>(boss);
        case 2:
            return std::make_unique<Fight2>(boss);
        case 3:
            return makeBossFight3(boss);
        case 4:
            return makeBossFight4(boss);
        case 5:
            return makeBossFight5(boss);
        default:
            engine::log("boss %d: its fight is not part of this build; it only waits", n);
            return nullptr;
    }
}
