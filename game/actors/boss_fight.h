#pragma once
// One boss's fight: its props and the phase machines it runs on its BossBox each frame. The box does what
// every boss shares (timer, moods, landing, turning, being hit, dying); a fight says where it starts, where a
// lost attempt resumes, which checkpoint each phase marks, and what each phase does step by step.

#include <memory>

class BossBox;

class BossFight {
  public:
    explicit BossFight(BossBox& boss) : boss(boss) {}
    virtual ~BossFight() = default;
    BossFight(const BossFight&) = delete;
    BossFight& operator=(const BossFight&) = delete;

    // The props the fight needs all along (blades, hammers, ...), made once the box has its body.
    virtual void createProps() {}
    // A lost attempt resumed at checkpoint 1 or 2: the condition (and anything else) it starts in.
    virtual void resume(int checkPoint) = 0;
    // The first timer ran out in condition 1.
    virtual void startFirstPhase() = 0;
    // The checkpoint that entering condition c marks; 0 leaves it as it is.
    virtual int checkPointFor(int c) const = 0;
    // The tired turn at the patrol bounds while rolling (condition 2).
    virtual bool turnsAtBounds() const { return true; }
    // Rolling hops (condition 2).
    virtual bool hopsWhileRolling() const { return false; }
    // Whether the boss is kept inside the arena; a boss that leaves the screen on purpose says false.
    virtual bool staysInArena() const { return true; }
    // The boss shook the arena (a landing after its jump).
    virtual void shaken() {}
    // This frame's work of the phase machines, after the box's own.
    virtual void runPhases(float dt) = 0;
    // Whether the box's shared moods apply (angry once the timer runs out, the shake of an angry landing); a
    // boss whose fight sets its own moods says false.
    virtual bool sharesMoods() const { return true; }
    // Whether the fight goes on past the boss's death (it then wins the level itself); defeated() is told
    // of the death.
    virtual bool playsOnAfterDefeat() const { return false; }
    virtual void defeated() {}
    // The boss was kicked (landed on, struck by a stone): true when the fight answers it instead of the box.
    virtual bool wasKicked() { return false; }
    // The boss struck the ball: true when the fight settled the exchange (the box's own answer is skipped).
    virtual bool strikesBall() { return false; }

  protected:
    BossBox& boss;
};

// The fight of boss n, or null (logged) while it is not built: such a boss only waits.
std::unique_ptr<BossFight> makeBossFight(BossBox& boss, int n);
