// Winning, losing and checkpoints of a level attempt; the pending score (since the last checkpoint, on the
// level) and the committed one (the whole attempt, on the session); which objects a restart re-creates;
// the no-way hint and the teleports of the ball.

#include <algorithm>
#include <cstdio>

#include "engine/actions.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/level/level_hud.h"
#include "physics/body_record.h"

namespace {

// Flag n carries tag 100 + n, by which checkPointTest() finds it again.
constexpr int kFlagTag = 100;

}  // namespace

// ---------- score ----------

void Level::earnScore(int points, float delay, bool pending) {
    Game* game = Game::sharedGame();
    if (game->gameMode == 1) return;
    if (pending)
        segmentScore += points;
    else
        game->levelScore += points;
    if (points != 0 && hud) hud->updateBar(delay, true);
}

// Runs at each new checkpoint and at a win in game mode 0. With 300 pending and 1200 committed,
// the session ends at 1500. Zeroing the segment afterwards makes a second call add nothing.
void Level::putIntoLevelScore() {
    Game* game = Game::sharedGame();
    if (game->gameMode != 0) return;
    const int before = game->levelScore;
    game->levelScore += segmentScore;
    game->levelStars += segmentStars;
    game->levelKills += segmentKills;
    game->levelJumps += segmentJumps;
    game->levelBlast += segmentBlast;
    engine::log("put %d score to levelScore %d = %d", segmentScore, before, game->levelScore);
    segmentScore = segmentStars = segmentKills = segmentJumps = 0;
    segmentBlast = 0;
}

// ---------- checkpoints ----------

void Level::placeCheckPoints() {
    Game* game = Game::sharedGame();
    createAnimation("flag_wave", "checkFlag", "1-32", false, true);
    const int reached = game->checkPoint;
    const int ballZ = player && player->sprite ? player->sprite->getZOrder() : 0;
    for (size_t i = 1; i < checkPoints.size(); ++i) {
        const int n = int(i);
        if (n < reached && vol != 4) continue;
        const engine::Vec2 at = checkPoints[i];
        engine::Ptr<engine::Sprite> flag = engine::Sprite::createWithSpriteFrameName("checkFlag_0001");
        flag->setAnchorPoint(engine::Vec2(1, 0.5f));
        flag->setPosition(at.x, at.y + (n <= reached ? 44 : 16));
        addChild(flag, ballZ - 1, kFlagTag + n);
        runAnimation(flag, "flag_wave");
        engine::Ptr<engine::Sprite> stick = engine::Sprite::createWithSpriteFrameName("checkStick");
        stick->setAnchorPoint(engine::Vec2(0.5f, 0));
        stick->setPosition(at.x, at.y - 28);
        addChild(stick, ballZ - 1);
    }
    const int at = rules_.startCheckPoint ? rules_.startCheckPoint(reached) : reached;
    if (at >= 1 && size_t(at) < checkPoints.size() && player && player->body) {
        const engine::Vec2 p = checkPoints[size_t(at)];
        player->body->SetTransform(b2Vec2((p.x + 50) / PTM_RATIO, (p.y + 5) / PTM_RATIO), 0);
        if (player->sprite) synchSpriteWithBody(player->sprite, player->body);
        if (vol <= 3) {
            leftLimit = p.x - 80;
            if (frameLeft)
                frameLeft->SetTransform(
                    b2Vec2((leftLimit - bounds.minX()) / PTM_RATIO, frameLeft->GetPosition().y),
                    frameLeft->GetAngle());
        }
    }
}

void Level::checkPointTest() {
    if (checkPoints.size() < 2 || !player || !player->sprite) return;
    Game* game = Game::sharedGame();
    const engine::Vec2 ball = player->sprite->getPosition();
    for (size_t j = 1; j < checkPoints.size(); ++j) {
        const engine::Vec2 cp = checkPoints[j];
        // Volumes 1 to 3 need only the ball's x to pass the checkpoint. Elsewhere the ball must be
        // inside a box: for a checkpoint at (100, 200) that is x 52 to 148 and y 152 to 392.
        bool reached;
        if (vol <= 3)
            reached = ball.x > cp.x;
        else
            reached = engine::Rect(cp.x - 48, cp.y - 48, 96, 240).containsPoint(ball);
        // Only a higher number than the one held counts, so going back to an earlier flag neither
        // lowers the checkpoint nor commits again.
        if (!reached || game->checkPoint >= int(j)) continue;
        game->checkPoint = int(j);
        if (engine::Node* flag = getChildByTag(kFlagTag + int(j)))
            flag->runAction(engine::MoveBy::create(0.5f, engine::Vec2(0, 28)));
        game->playEffect("checkpoint");
        putIntoLevelScore();
        runAnimation(player->sprite, "pl_smile");
    }
}

// Tells whether a named element lies beyond the reached checkpoint. Before any checkpoint, and in
// boss levels, everything does. shouldCreate() uses it to choose what a restart brings back, and
// stars use it to choose between pending and committed points.
bool Level::overCheckPoint(const std::string& name) const {
    Game* game = Game::sharedGame();
    const int cp = game->checkPoint;
    if (cp == 0 || isBoss) return true;
    const SpritePlacement p = doc.readPlacement(name);
    const float ox = kFileUnit * p.pos.x;
    const float up = -kFileUnit * p.pos.y;  // the element's y less the design height
    const float cx = size_t(cp) < checkPoints.size() ? checkPoints[size_t(cp)].x : 0;
    // The listed levels have their own areas, by x, by height or by name, because comparing x with
    // the checkpoint is not the rule there. Level 68 switches to an area from checkpoint 2 on.
    switch (number) {
        case 47:
            return ox > -576 || up > 1088;
        case 51:
            return ox > -800;
        case 54:
            return ox == 0;
        case 55:
            return ox > 896 || up > 3555.2f;
        case 56:
            return ox > 896 || up > 2880;
        case 57:
            return up < 2048 || up > 2496;
        case 58:
            return name != "star1" && name != "star2" && name != "alien1" && name != "alien2";
        case 59:
            return up > 2480;
        case 62:
            return up > 1680;
        case 64:
            return up < 992;
        case 65:
            return ox < -720;
        case 68:
            if (cp > 1) return ox > 6208 || up > 2064;
            return cx < ox;
        default:
            return cx < ox;
    }
}

// In volumes 1 to 3 position alone decides. Later, an object behind the checkpoint is left out
// only if it was already taken; anything created loses its taken mark, so it can be taken again.
bool Level::shouldCreate(const std::string& name) const {
    const bool beyond = overCheckPoint(name);
    if (vol <= 3) return beyond;
    Game* game = Game::sharedGame();
    if (!beyond && game->isObjTaken(name)) return false;
    game->untakeObj(name);
    return true;
}

// ---------- the ends of an attempt ----------

namespace {

// The win achievements many levels share: the level, what the attempt must show, the achievement.
enum class WinNeeds { NoKills, NoStars, TimeUnder, JumpsAtMost, FullHealth };
struct WinAchievement {
    int level;
    WinNeeds needs;
    float limit;
    int achievement;
};
constexpr WinAchievement kWinAchievements[] = {
    {3, WinNeeds::NoKills, 0, 47},      {6, WinNeeds::NoKills, 0, 48},
    {28, WinNeeds::NoKills, 0, 48},     {8, WinNeeds::NoKills, 0, 49},
    {19, WinNeeds::NoKills, 0, 49},     {34, WinNeeds::NoKills, 0, 49},
    {31, WinNeeds::NoStars, 0, 42},     {4, WinNeeds::NoStars, 0, 43},
    {41, WinNeeds::NoStars, 0, 43},     {6, WinNeeds::NoStars, 0, 44},
    {12, WinNeeds::NoStars, 0, 44},     {25, WinNeeds::NoStars, 0, 44},
    {7, WinNeeds::TimeUnder, 20, 38},   {10, WinNeeds::TimeUnder, 25, 39},
    {27, WinNeeds::TimeUnder, 25, 39},  {33, WinNeeds::TimeUnder, 15, 40},
    {34, WinNeeds::TimeUnder, 15, 40},  {36, WinNeeds::TimeUnder, 17, 40},
    {10, WinNeeds::JumpsAtMost, 5, 46}, {24, WinNeeds::JumpsAtMost, 5, 46},
    {42, WinNeeds::JumpsAtMost, 5, 46}, {73, WinNeeds::FullHealth, 0, 78},
};

bool earned(const WinAchievement& a, const Level::WinCounts& c, float startHealth) {
    switch (a.needs) {
        case WinNeeds::NoKills:
            return c.kills == 0;
        case WinNeeds::NoStars:
            return c.stars == 0;
        case WinNeeds::TimeUnder:
            return c.time < a.limit;
        case WinNeeds::JumpsAtMost:
            return float(c.jumps) <= a.limit;
        case WinNeeds::FullHealth:
            return c.health == startHealth;
    }
    return false;
}

}  // namespace

void Level::win(float delay) {
    if (state != 0) return;
    Game* game = Game::sharedGame();
    if (game->gameMode == 0) {
        WinCounts counts;
        counts.kills = game->levelKills + segmentKills;
        counts.stars = game->levelStars + segmentStars;
        counts.jumps = game->levelJumps + segmentJumps;
        counts.time = game->levelTime;
        counts.health = player ? player->health : 0;
        for (const WinAchievement& a : kWinAchievements)
            if (a.level == number && earned(a, counts, startHealth))
                game->giveAchievement(a.achievement, false);
        if (isBoss && vol <= 3 && game->dieCount == 0 && counts.health == startHealth)
            game->giveAchievement(41, false);
        giveWinAchievements(counts);
        putIntoLevelScore();
    }
    game->giveLevelMedal(maxScore);
    engine::log("------>>>>>> level %02d time = %.2f", number, double(game->levelTime));
    state = 1;
    if (player) {
        player->controlsEnabled = false;
        if (!isBoss && player->sprite) player->sprite->setVisible(false);
    }
    const float wait = std::max(delay, hud ? hud->popUpDelay() : 0.0f);
    scheduleOnce([this](float) { next(); }, "next", wait);
    if (!isBoss) game->playEffect("new_level");
}

// The pending score is not committed here, so what was earned since the last checkpoint stays out
// of the session.
void Level::lose(float delay) {
    if (state != 0) return;
    state = 2;
    const float wait = std::max(delay, hud ? hud->popUpDelay() : 0.0f);
    scheduleOnce([this](float) { reset(); }, "reset", wait);
}

void Level::next() {
    Game::sharedGame()->nextLevel();
}

void Level::reset() {
    Game::sharedGame()->resetLevel();
}

// Shows the hint once per ball, as player->stuck blocks repeats. It does not end the attempt:
// state stays 0.
void Level::noWay(bool isStuck) {
    if (!isStuck || state != 0 || !player || !player->alive || player->stuck) return;
    player->stuck = true;
    char frame[32];
    // A chrtNum of 3 gives "player_03_0123".
    std::snprintf(frame, sizeof frame, "player_%02d_0123", Game::sharedGame()->chrtNum);
    player->defaultFrame = frame;
    if (player->sprite) runAnimation(player->sprite, "pl_sad");
    Game::sharedGame()->playEffect("need_reset");
}

void Level::winTest() {
    if (isBoss || !player || !player->sprite) return;
    if (vol == 4) {
        if (!winTeleport || player->teleported) return;
        // Only the ball goes through: a box or a platform that touches the exit wins nothing.
        for (b2ContactEdge* ce = winTeleport->GetContactList(); ce; ce = ce->next)
            if (ce->contact->IsTouching() && ce->other == player->body) {
                teleportExit();
                return;
            }
        return;
    }
    if (player->sprite->getPositionX() > winX) win(0);
}

// ---------- teleports ----------

void Level::teleportExit() {
    if (!player || !winTeleport) return;
    if (player->body) {
        destroyBody(player->body);
        player->body = nullptr;
    }
    // Stops winTest() from starting the exit again and halts the level clock.
    player->teleported = true;
    Game::sharedGame()->playEffect("teleport_in");
    if (player->sprite) {
        const b2Vec2 at = winTeleport->GetPosition();
        player->sprite->runAction(
            engine::Spawn::create(engine::MoveTo::create(1, engine::Vec2(at.x * PTM_RATIO, at.y * PTM_RATIO)),
                                  engine::RotateBy::create(1, 540), engine::ScaleTo::create(1, 0)));
    }
    // The sprite's flight into the teleport takes 1 s, so the win follows just after it. If the
    // level is lost in between, win() does nothing.
    scheduleOnce([this](float) { win(0); }, "win", 1.1f);
}

void Level::spitPlayer(bool slow) {
    if (!player || !player->sprite) return;
    player->sprite->setScale(0);
    // A static body holds the ball in place while its sprite grows. unfrozePlayer() releases it
    // after 1.25 s when slow, otherwise after 0.95 s.
    if (player->body) player->body->SetType(b2_staticBody);
    player->sprite->runAction(engine::Sequence::create(
        engine::DelayTime::create(slow ? 0.5f : 0.2f),
        engine::CallFunc::create([] { Game::sharedGame()->playEffect("teleport_out"); }),
        engine::Spawn::create(engine::RotateBy::create(0.75f, 360), engine::ScaleTo::create(0.75f, 1)),
        engine::CallFunc::create([this] { unfrozePlayer(); })));
}

void Level::unfrozePlayer() {
    if (!player) return;
    if (player->body) {
        player->body->SetType(b2_dynamicBody);
        player->body->SetAwake(true);
    }
    ballUnfrozen();
}
