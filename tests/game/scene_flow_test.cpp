// Levels entered by number, restarted at the last checkpoint, left for the next level with the ball carried
// over, and the game paused and resumed.

#include <filesystem>

#include "engine/texture_cache.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class SceneFlow : public LevelFixture {
  protected:
    // Ticks until the session's level is another one than `from`, at most `frames`.
    // The HUD's banners may hold the end of a level back for a few seconds.
    Level* untilNewLevel(Level* from, int frames = 900) {
        for (int i = 0; i < frames && game()->level == from; ++i)
            engine::Stage::instance().tick(kFrame);
        return game()->level;
    }
};

TEST_F(SceneFlow, ALevelSceneHoldsTheLevelByNumber) {
    Level* l = playLevel(2);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->number, 2);
    EXPECT_EQ(game()->levelNumber, 2);
    EXPECT_TRUE(l->inScene);
    EXPECT_EQ(game()->sceneCode, 4);
    EXPECT_GT(l->world->bodyCount(), 5);
    // Out-of-range numbers still give a level.
    EXPECT_EQ(game()->levelScene(99) != nullptr, true);
    EXPECT_EQ(game()->levelNumber, 75);
}

// The pictures decoded ahead of a level's build are the ones it loads: a picture missing from the list is
// decoded on the frame that builds the level, the hitch the list is there to avoid.
TEST_F(SceneFlow, EveryPictureALevelLoadsIsAmongThoseDecodedAheadOfIt) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TUMBO_ASSET_DIR) + "/Physics")) {
        const std::string file = entry.path().filename().string();
        int n = 0;
        if (std::sscanf(file.c_str(), "level_%d.xml", &n) != 1) continue;
        SCOPED_TRACE(file);
        const std::vector<std::string> before = engine::TextureCache::instance().names();
        playLevel(n);
        const std::vector<std::string> listed = game()->levelPictures(n);
        for (const std::string& name : engine::TextureCache::instance().names()) {
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
                << name << " is loaded by level " << n << " but not decoded ahead of it";
        }
        game()->exitLevel();
    }
}

TEST_F(SceneFlow, WinningGoesOnWithTheBallCarriedOver) {
    game()->gameMode = 0;
    Level* l = playLevel(1);
    b2Body* ball = l->player->body;
    l->player->health = 20;
    ball->SetTransform(b2Vec2(l->winX / PTM_RATIO + 0.5f, ball->GetPosition().y), 0.5f);
    ball->SetLinearVelocity(b2Vec2(6, 0));
    Level* next = untilNewLevel(l);
    ASSERT_NE(next, l);
    EXPECT_EQ(next->number, 2);
    EXPECT_GE(game()->currentLevel, 2);
    b2Body* carried = next->player->body;
    EXPECT_NEAR(carried->GetPosition().x, (next->bounds.minX() + 48) / PTM_RATIO, 0.2f);
    EXPECT_GT(carried->GetLinearVelocity().x, 4) << "still rolling";
    EXPECT_EQ(next->player->health, 20);
    EXPECT_EQ(next->startHealth, 20);
    // The flip ends and the new level runs on its own.
    run(60);
    EXPECT_EQ(game()->level, next);
    EXPECT_GT(next->frameCount(), 0);
}

TEST_F(SceneFlow, ADeathRestartsAtTheLastCheckpointKeepingWhatWasCommitted) {
    game()->gameMode = 0;
    Level* l = playLevel(1);
    const engine::Vec2 cp = l->checkPoints.at(1);
    l->earnScore(100, 0, true);
    l->player->body->SetTransform(b2Vec2((cp.x + 20) / PTM_RATIO, l->player->body->GetPosition().y), 0);
    run(2);
    ASSERT_EQ(game()->checkPoint, 1);
    EXPECT_EQ(game()->levelScore, 100);
    l->earnScore(100, 0, true);  // pending, lost with the death
    const int lives = game()->lifes;
    l->player->Prick();
    ASSERT_EQ(l->state, 2);
    ASSERT_TRUE(l->isScheduled("reset"));
    Level* again = untilNewLevel(l);
    ASSERT_NE(again, l);
    EXPECT_EQ(again->number, 1);
    EXPECT_EQ(game()->levelScore, 100);
    EXPECT_EQ(again->segmentScore, 0);
    EXPECT_EQ(game()->lifes, lives - 1);
    EXPECT_NEAR(again->player->body->GetPosition().x, (cp.x + 50) / PTM_RATIO, 1e-3f);
    EXPECT_TRUE(again->player->alive);
}

TEST_F(SceneFlow, TimeTrialRestartsFromTheBeginning) {
    game()->gameMode = 1;
    Level* l = playLevel(1);
    game()->checkPoint = 1;
    l->player->Fall();
    Level* again = untilNewLevel(l);
    ASSERT_NE(again, l);
    EXPECT_EQ(game()->checkPoint, 0);
    // Level 1 starts at x = 270 in its file.
    EXPECT_NEAR(again->player->body->GetPosition().x, 270 * 1.6f / PTM_RATIO, 0.1f);
}

TEST_F(SceneFlow, PauseStopsThePlayAndResumeGoesOn) {
    Level* l = playLevel(1);
    game()->rightKeyDown = true;
    run(10);
    const b2Vec2 at = l->player->body->GetPosition();
    engine::LogCapture log;
    game()->pause();
    run(20);
    EXPECT_TRUE(log.contains("Game pause!!!"));
    EXPECT_EQ(l->player->body->GetPosition().x, at.x);
    game()->resume();
    EXPECT_TRUE(log.contains("Game resume!!!"));
    run(5);
    EXPECT_GT(l->player->body->GetPosition().x, at.x);
}

TEST_F(SceneFlow, ARestartKeepsTheLevelMusicGoingButRestartsABossTune) {
    struct Case {
        int level;
        const char* music;
        bool restarted;
    };
    const Case cases[] = {{1, "game1.ogg", false}, {15, "boss.ogg", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Level* l = playLevel(c.level);
        EXPECT_EQ(audio->currentMusic(), c.music);
        const std::string play = std::string("playBackgroundMusic ") + c.music + " loop";
        EXPECT_TRUE(audio->called(play)) << "the first entry starts the music";
        for (int restart = 0; restart < 2; ++restart) {
            audio->clearCalls();
            game()->resetLevel();
            Level* again = untilNewLevel(l);
            ASSERT_NE(again, l);
            run(60);  // past the fade, into play
            EXPECT_EQ(game()->sceneCode, 4);
            EXPECT_EQ(audio->called(play), c.restarted) << "restart " << restart;
            EXPECT_TRUE(audio->isBackgroundMusicPlaying());
            l = again;
        }
        game()->exitGame();
    }
}

TEST_F(SceneFlow, LeavingALevelStopsItsSchedulesAndClearsTheAttempt) {
    Level* l = playLevel(1);
    game()->levelScore = 300;
    game()->checkPoint = 1;
    game()->exitLevel();
    const long frames = l->frameCount();
    run(5);
    EXPECT_EQ(l->frameCount(), frames);
    EXPECT_EQ(game()->levelScore, 0);
    EXPECT_EQ(game()->checkPoint, 0);
}

}  // namespace
}  // namespace game_test
