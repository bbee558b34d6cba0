#pragma once
// The scripts of volume 4, space (levels 46-60). Until a level's file and set-up list arrive, its script
// builds the file generically and keeps only the rules it adds to the shared loop.

#include <string>

#include "game/level/level.h"

class AlienBox;
class LaserTurner;
class MovePlatform;
class RollBox;

// The first stretch of space: its lower gravity and its arrow pads, one roll box.
class Level_46 : public Level {
  public:
    explicit Level_46(int number, const std::string& file = {});
};

// The first laser barriers: two beams that stay on, one roll box.
class Level_47 : public Level {
  public:
    explicit Level_47(int number, const std::string& file = {});
};

// Laser barriers over the pits, crossed on two moving platforms; the lift also reaches a high ledge.
class Level_48 : public Level {
  public:
    explicit Level_48(int number, const std::string& file = {});
    void update(float dt) override;

    bool achGiven = false;
};

// The ferry through the beams: a timed switch over a ferry's landing, two lifts, and an exit beam whose
// switch lies in a pocket under the upper deck.
class Level_49 : public Level {
  public:
    explicit Level_49(int number, const std::string& file = {});
    void update(float dt) override;
    // On screens wider than 16:9 the framing drops near the end; once the second switch is off it stays
    // lower and rises again past the last stretch.
    void adjustWideCamera(float u, float& c, float& k) const override;

    RollBox* static1 = nullptr;
    LaserTurner* triangle2 = nullptr;
    bool cameraSwitched = false;  // from the first frame triangle2 is off, for the rest of the attempt
    bool achGiven = false;

  private:
    mutable bool pastLastStretch_ = false;  // the switched framing, once the ball has been past u 0.92
};

class Level_50 : public Level {
  public:
    explicit Level_50(int number, const std::string& file = {});
    // The ball falls screwing out of the entry teleport into the shaft.
    void ballUnfrozen() override;
    float spaceCameraLead() const override { return 0.3f; }
    bool paysScoreInBursts() const override { return true; }
    bool centresBackground() const override { return true; }
};

// Two alien boxes and a timed barrier between them.
class Level_51 : public Level {
  public:
    explicit Level_51(int number, const std::string& file = {});
};

// Three barriers, each with its own switch; two of the switches lie back behind an alien's beat.
class Level_52 : public Level {
  public:
    explicit Level_52(int number, const std::string& file = {});
    void update(float dt) override;

    bool achGiven = false;
};

// The long crossing: beams to jump and to roll under, two ferries and a lift that rises into an alien's
// sight and sinks out of it again.
class Level_53 : public Level {
  public:
    explicit Level_53(int number, const std::string& file = {});
};

// There and back: the exit lies behind the start, shut until the switch at the far end is off. Three
// switches act as one on the pit's barrier; the platform starts toward where the ball resumes.
class Level_54 : public Level {
  public:
    explicit Level_54(int number, const std::string& file = {});
    void update(float dt) override;
    // The switch at the far end stays off after every restart.
    bool laserSwitchesStayOff() const override { return true; }
    // triangle1..3 act as one: any off turns all off, they share the longest time left, and the others'
    // pictures follow triangle1's (which its barrier blinks).
    void chooseTurner();

    LaserTurner* triangle1 = nullptr;
    LaserTurner* triangle2 = nullptr;
    LaserTurner* triangle3 = nullptr;
    LaserTurner* triangle4 = nullptr;
    MovePlatform* plat1 = nullptr;
    engine::Sprite* exitLabel = nullptr;
    bool achGiven = false;
};

// No jumping on the steel: three stretches refuse the jump, crossed by an arrow pad and by gravitons; the
// last one sends the ball falling up to the high deck with the exit.
class Level_55 : public Level {
  public:
    explicit Level_55(int number, const std::string& file = {});
    void update(float dt) override;
    // The three stretches where the ball may not jump (everywhere below the high deck).
    bool noJumpAt(engine::Vec2 ballPosition) const override;
    bool paysScoreInBursts() const override { return true; }

    bool achGiven = false;
};

// The race: the barrier's switch lies on a shelf down in the valley before it, and keeps it off for a few
// seconds once left.
class Level_56 : public Level {
  public:
    explicit Level_56(int number, const std::string& file = {});
};

// Stepping stones: narrow pillars over the void, a hop apart, then a graviton up to the roof and the exit.
class Level_57 : public Level {
  public:
    explicit Level_57(int number, const std::string& file = {});
};

// Aliens turned with gravity: every graviton turns the ball and both aliens over; one alien falls out of a
// skylight, the other hops between a tray over the pit and a vault in the roof.
class Level_58 : public Level {
  public:
    explicit Level_58(int number, const std::string& file = {});
    void update(float dt) override;

    AlienBox* alien1 = nullptr;
    AlienBox* alien2 = nullptr;
    engine::Sprite* arrow13 = nullptr;
};

// Over and under: barriers standing up and hanging down by turns, passed by turning gravity over; a switch on
// the roof puts out the one before the exit, and the sign to the boss lights up.
class Level_59 : public Level {
  public:
    explicit Level_59(int number, const std::string& file = {});
    void update(float dt) override;

    LaserTurner* triangle1 = nullptr;
    engine::Sprite* bossLabel = nullptr;
    bool achGiven = false;
};

class Level_60 : public Level {
  public:
    explicit Level_60(int number, const std::string& file = {});
    bool centresBackground() const override { return true; }
    // Its tall picture sits a little lower.
    float backgroundDrop() const override { return 27.2f; }
};
