// The parallax picture behind the levels of volumes 1 to 4: where its pictures stand as the camera crosses
// the level, which levels keep it still, none in the caves, the shake, and a volume whose pictures are
// missing.

#include "game/level/background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../engine/gl_test_util.h"
#include "engine/frame_cache.h"
#include "engine/stage.h"
#include "level_fixture.h"
#include "physics/body_record.h"

namespace {

using game_test::kFrame;
using game_test::levelXml;

constexpr float kW = 1024, kH = 576;
constexpr int kWidth = 1024, kHeight = 576;

class BackgroundTest : public game_test::LevelFixture {
  protected:
    // The scene's layers as the game builds them for level n, on stage.
    Background* backgroundOf(int n) {
        Level* l = playLevel(n);
        return l ? l->background : nullptr;
    }
    // Width of a picture's frame in points, straight from its atlas.
    static float frameWidth(const char* frame) {
        engine::SpriteFrame* f = engine::FrameCache::instance().getSpriteFrameByName(frame);
        return f ? f->getOriginalSize().width : NAN;
    }
};

// How far each picture has slid at a fraction of the level crossed: from its own left edge on the screen's
// left edge (0) to its own right edge on the screen's right edge (1), linearly between. Volume 2's near
// picture is two pictures wide, so it slides twice as far; volume 4 has only the far picture.
struct Slide {
    int level;
    float fraction;
};

class BackgroundSlide : public BackgroundTest, public ::testing::WithParamInterface<Slide> {};

TEST_P(BackgroundSlide, PicturesSlideAcrossTheLevelWithTheCamera) {
    const Slide c = GetParam();
    Background* back = backgroundOf(c.level);
    ASSERT_NE(back, nullptr);
    const int v = back->vol;
    ASSERT_EQ(v, Game::levelVolume(c.level));

    back->level->scrollFraction = c.fraction;
    back->update(kFrame);

    const float farW = frameWidth("back1") * Background::farScale(v);
    EXPECT_NEAR(back->back1->getBoundingBox().size.width, farW, 0.01f);
    EXPECT_NEAR(back->back1->getBoundingBox().minX(), -c.fraction * (farW - kW), 0.01f);
    // Vertically: hung from the top of the screen, except volume 4's, centred.
    if (v == 4) {
        EXPECT_NEAR(back->back1->getBoundingBox().midY(), kH / 2, 0.01f);
        EXPECT_EQ(back->back2, nullptr);
        return;
    }
    EXPECT_NEAR(back->back1->getBoundingBox().maxY(), kH, 0.01f);

    ASSERT_NE(back->back2, nullptr);
    const float nearW = frameWidth("back2") * Background::nearScale(v) * (v == 2 ? 2 : 1);
    EXPECT_NEAR(back->back2->getBoundingBox().minX(), -c.fraction * (nearW - kW), 0.01f);
    // Standing on the bottom of a 768-point-high screen, whatever this screen's height.
    EXPECT_NEAR(back->back2->getBoundingBox().minY(), kH - 768, 0.01f);
    if (c.fraction == 1.0f) {
        EXPECT_NEAR(back->back1->getBoundingBox().maxX(), kW, 0.01f);
        EXPECT_NEAR(back->back2->getBoundingBox().minX() + nearW, kW, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, BackgroundSlide,
                         ::testing::Values(Slide{1, 0}, Slide{1, 0.25f}, Slide{1, 0.5f}, Slide{1, 1},
                                           Slide{16, 0}, Slide{16, 0.5f}, Slide{16, 1}, Slide{31, 0.75f},
                                           Slide{31, 1}, Slide{46, 0.5f}, Slide{46, 1}),
                         [](const auto& info) {
                             return "level" + std::to_string(info.param.level) + "_at" +
                                    std::to_string(int(info.param.fraction * 100));
                         });

TEST_F(BackgroundTest, VolumeTwosNearPictureIsTwoPicturesOverlappingByTwoPoints) {
    Background* back = backgroundOf(16);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->back2->getChildren().size(), 1u);
    const engine::Node& twin = *back->back2->getChildren().front();
    EXPECT_FLOAT_EQ(twin.getPosition().x, back->back2->getContentSize().width - 2);
    EXPECT_FLOAT_EQ(twin.getPosition().y, 0);
    EXPECT_TRUE(back->getChildren().size() == 2u);
}

TEST_F(BackgroundTest, ThePicturesFollowTheCameraWhileTheLevelPlays) {
    Level* l = playLevel(1);
    ASSERT_NE(l, nullptr);
    Background* back = l->background;
    ASSERT_NE(back, nullptr);
    const float startX = back->back1->getPositionX();
    // The ball held still in the middle of the level, so the camera settles there.
    b2Body* ball = l->playerBody();
    ASSERT_NE(ball, nullptr);
    ball->SetTransform(b2Vec2((l->bounds.midX()) / PTM_RATIO, ball->GetPosition().y), 0);
    ball->SetType(b2_kinematicBody);  // still, but its sprite still follows it
    ball->SetLinearVelocity(b2Vec2(0, 0));
    ball->SetAngularVelocity(0);
    run(5);
    const float f = l->scrollFraction;
    ASSERT_GT(f, 0.1f);
    ASSERT_LT(f, 0.9f);
    const float farW = back->back1->getBoundingBox().size.width;
    const float nearW = back->back2->getBoundingBox().size.width;
    EXPECT_NEAR(back->back1->getPositionX(), -f * (farW - kW), 0.01f);
    EXPECT_NEAR(back->back2->getPositionX(), -f * (nearW - kW), 0.01f);
    EXPECT_LT(back->back1->getPositionX(), startX);
    // The near picture is the wider one, so it has slid further.
    EXPECT_LT(back->back2->getPositionX(), back->back1->getPositionX());
}

TEST_F(BackgroundTest, BossLevelsAndLevelFiftyKeepTheirPicturesStill) {
    for (int n : {15, 30, 45, 50, 60}) {
        SCOPED_TRACE(n);
        Background* back = backgroundOf(n);
        ASSERT_NE(back, nullptr);
        const engine::Vec2 before = back->back1->getPosition();
        back->level->scrollFraction = 1;
        run(3);
        EXPECT_EQ(back->back1->getPosition(), before);
    }
}

TEST_F(BackgroundTest, LevelsFiftyAndSixtyCentreTheFarPictureAndSixtyLowersATallOne) {
    Background* back = backgroundOf(50);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->back1->getBoundingBox().midX(), kW / 2, 0.01f);
    EXPECT_NEAR(back->back1->getBoundingBox().midY(), kH / 2, 0.01f);

    back = backgroundOf(60);
    ASSERT_NE(back, nullptr);
    const engine::Rect box = back->back1->getBoundingBox();
    ASSERT_GE(box.size.height / 2, kH / 2 + 27.2f);  // the picture is tall enough here
    EXPECT_NEAR(box.midX(), kW / 2, 0.01f);
    EXPECT_NEAR(box.midY(), kH / 2 - 27.2f, 0.01f);
}

TEST_F(BackgroundTest, TheCavesHaveNoBackground) {
    Level* l = playLevel(61);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->background, nullptr);
    engine::Node* scene = l->getParent();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getChildren().front().get(), l);  // the level is the scene's first layer
    for (const auto& layer : scene->getChildren())
        EXPECT_EQ(dynamic_cast<Background*>(layer.get()), nullptr);
}

TEST_F(BackgroundTest, TheBackgroundIsTheScenesFirstLayerBehindTheLevel) {
    Level* l = playLevel(1);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->background, nullptr);
    const auto& layers = l->getParent()->getChildren();
    ASSERT_GE(layers.size(), 3u);
    EXPECT_EQ(layers[0].get(), l->background);
    EXPECT_EQ(layers[1].get(), l);
}

// Outside the caves a shake moves the picture, not the level, and brings it back to (0, 0); a second shake
// while one runs changes nothing. In the caves the level itself shakes and comes back to where it was.
TEST_F(BackgroundTest, ShakingMovesTheBackgroundAndReturnsItHome) {
    Level* l = playLevel(1);
    ASSERT_NE(l, nullptr);
    Background* back = l->background;
    ASSERT_NE(back, nullptr);
    const engine::Vec2 levelAt = l->getPosition();
    l->ShakeIt(6, 0);
    l->ShakeIt(20, 0);
    EXPECT_EQ(back->getNumberOfRunningActions(), 1u);
    run(2);
    EXPECT_LT(back->getPosition().x, 0);
    EXPECT_GE(back->getPosition().x, -6.01f);  // the first shake's amplitude, not the second's
    EXPECT_EQ(l->getNumberOfRunningActions(), 0u);
    run(60);
    EXPECT_EQ(back->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(back->getPosition().x, 0, 1e-4);
    EXPECT_NEAR(back->getPosition().y, 0, 1e-4);
    EXPECT_NEAR(l->getPosition().x, levelAt.x, 1e-3);

    Level* cave = playLevel(61);
    ASSERT_NE(cave, nullptr);
    cave->unscheduleUpdate();  // the camera stands still, so only the shake moves the layer
    const engine::Vec2 caveAt = cave->getPosition();
    cave->ShakeIt(6, 0);
    run(2);
    EXPECT_NE(cave->getPosition(), caveAt);
    run(60);
    EXPECT_NEAR(cave->getPosition().x, caveAt.x, 1e-3);
    EXPECT_NEAR(cave->getPosition().y, caveAt.y, 1e-3);
}

// A level exactly one screen wide has no scroll range: its fraction is not a number, and the pictures
// must stay on screen rather than vanish to NaN.
TEST_F(BackgroundTest, ALevelOneScreenWideKeepsThePicturesInPlace) {
    Level* l = levelFromXml(levelXml(game_test::ballXml(100, 200), kW / 1.6f));
    ASSERT_NE(l, nullptr);
    auto back = Background::create(l);
    l->scrollFraction = NAN;
    back->update(kFrame);
    EXPECT_FLOAT_EQ(back->back1->getPositionX(), 0);
    EXPECT_FLOAT_EQ(back->back2->getPositionX(), 0);
}

TEST_F(BackgroundTest, MissingPicturesAreLoggedAndDrawNothing) {
    testutil::HeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Level* l = levelFromXml(levelXml(game_test::ballXml(100, 200), 2000));
    ASSERT_NE(l, nullptr);
    engine::Assets::instance().setResourceRoot(tempDir);  // no atlases here
    engine::LogCapture log;
    auto back = Background::create(l);
    EXPECT_TRUE(log.contains("\"back1\""));
    EXPECT_TRUE(log.contains("\"back2\""));
    ASSERT_NE(back->back1, nullptr);
    EXPECT_FALSE(back->back1->hasContent());
    l->scrollFraction = 0.5f;
    back->update(kFrame);
    l->ShakeIt(4, 0);  // not in a scene: there is nothing to shake
    const engine::Image img = gl.render(*back);
    ASSERT_FALSE(img.empty());
    int lit = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.pixel(x, y)[0] || img.pixel(x, y)[1] || img.pixel(x, y)[2]) ++lit;
    EXPECT_EQ(lit, 0);
}

TEST_F(BackgroundTest, ALevelIsDrawnOverItsSkyNotOverBlack) {
    testutil::HeadlessGL gl(kWidth, kHeight);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Level* l = playLevel(1);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->background, nullptr);
    const engine::Image img = gl.render(*l->background);
    ASSERT_FALSE(img.empty());
    // The top corners and the bottom middle are all painted, and the sky is lighter than the near hills.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{int(kW) - 3, 2}, std::pair{int(kW) / 2, int(kH) - 3}}) {
        const uint8_t* p = img.pixel(x, y);
        EXPECT_GT(p[0] + p[1] + p[2], 60) << x << "," << y;
    }
    const uint8_t* sky = img.pixel(int(kW) / 2, 2);
    const uint8_t* hill = img.pixel(int(kW) / 2, int(kH) - 3);
    EXPECT_GT(sky[0] + sky[1] + sky[2], hill[0] + hill[1] + hill[2]);
}

}  // namespace
