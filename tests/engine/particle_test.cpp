/*
 * Checks particle systems loaded from fixture files or built in code: parsing, emission and
 * lifetime, movement, self-removal, handling of unusable files and textures, and repeatable
 * drawing. Most tests advance a system directly by a fixed number of frames, so the expected
 * counts follow from rate and time. Self-removal is tested through a running scene and the stage's
 * ticks. One test covers the decompression helper on its own. Parsed files and textures are cached
 * across systems, so the fixture clears those caches before each test.
 */
#include "engine/particle_system.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "gl_test_util.h"

using namespace engine;

namespace {

// Ends in a slash so that a file name can be appended directly.
const std::string kDir = std::string(TUMBO_FIXTURE_DIR) + "/particles/";

class ParticleTest : public ::testing::Test {
  protected:
    // Several tests load broken files on purpose, so log echo is turned off here and back on in
    // teardown. A file or texture left in a cache would upset the tests that count log lines or
    // look up textures by name.
    void SetUp() override {
        setLogEcho(false);
        Stage::resetInstance();
        Assets::resetInstance();
        TextureCache::resetInstance();
        ParticleSystem::clearFileCache();
    }
    void TearDown() override {
        ParticleSystem::clearFileCache();
        TextureCache::resetInstance();
        Stage::resetInstance();
        setLogEcho(true);
    }
    // Calls update directly, so the system needs no scene and no running stage. At the default
    // step, 60 frames are one second.
    static void tick(ParticleSystem& ps, int frames, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i)
            ps.update(dt);
    }
    // Emits in place: no speed, no gravity, long lives, ten a second.
    static Ptr<ParticleSystem> still() {
        // At ten a second the first particle is due after 0.1 s, and a life of 100 s means none
        // dies during a test, so counts depend on emission alone.
        auto ps = ParticleSystem::createWithTotalParticles(50);
        ps->setLife(100);
        ps->setEmissionRate(10);
        ps->setStartSize(4);
        ps->setEndSize(4);
        return ps;
    }
};

TEST_F(ParticleTest, ReadsTheEditorsKeysAndTheEmbeddedTexture) {
    auto ps = ParticleSystem::create(kDir + "sparks.plist");
    ASSERT_TRUE(ps->isValid());
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::Gravity);
    // With the mean life of 1.2 s below, this gives the emission rate checked further down: 60 /
    // 1.2 = 50 a second.
    EXPECT_EQ(ps->getTotalParticles(), 60);
    EXPECT_FLOAT_EQ(ps->getLife(), 1.2f);
    EXPECT_FLOAT_EQ(ps->getLifeVar(), 0.3f);
    EXPECT_FLOAT_EQ(ps->getAngle(), 90);
    EXPECT_FLOAT_EQ(ps->getAngleVar(), 40);
    EXPECT_FLOAT_EQ(ps->getSpeed(), 160);
    EXPECT_EQ(ps->getGravity(), Vec2(0, -120));
    EXPECT_EQ(ps->getPosVar(), Vec2(6, 0));
    EXPECT_FLOAT_EQ(ps->getStartSize(), 18);
    EXPECT_FLOAT_EQ(ps->getEndSpin(), 180);
    EXPECT_FLOAT_EQ(ps->getStartColor().g, 0.9f);
    EXPECT_FLOAT_EQ(ps->getEndColor().a, 0);
    EXPECT_FLOAT_EQ(ps->getDuration(), ParticleSystem::kDurationInfinity);
    // No emission rate in the file: as many as live at once over one life.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 50);
    EXPECT_EQ(ps->getBlendFunc(), (BlendFunc{0x0302, 1}));
    // sparks_dot.png is not a file: the texture comes from the embedded data, cached under that name.
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 16);
    // The cache returns the very same texture, so the embedded data can be shared by name like a
    // texture from a file.
    EXPECT_EQ(TextureCache::instance().getTextureForKey("sparks_dot.png"), ps->getTexture());

    auto ring = ParticleSystem::create(kDir + "ring.plist");
    ASSERT_TRUE(ring->isValid());
    EXPECT_EQ(ring->getEmitterMode(), ParticleSystem::Mode::Radius);
    EXPECT_FLOAT_EQ(ring->getStartRadius(), 60);
    EXPECT_FLOAT_EQ(ring->getEndRadius(), 10);
    EXPECT_FLOAT_EQ(ring->getRotatePerSecond(), 180);
    EXPECT_FLOAT_EQ(ring->getDuration(), 0.5f);
    ASSERT_NE(ring->getTexture(), nullptr);  // dot.png beside the file
    EXPECT_EQ(ring->getBlendFunc(), BlendFunc::premultiplied());
}

TEST_F(ParticleTest, EmitsAtItsRateUpToItsCapAndDrainsWhenStopped) {
    auto ps = ParticleSystem::create(kDir + "sparks.plist");
    tick(*ps, 30);  // half a second at 50 a second
    // The margin of one allows for rounding in the time carried from frame to frame.
    EXPECT_NEAR(ps->getParticleCount(), 25, 1);
    tick(*ps, 30);
    // About 50 have been emitted after one second. The shortest life is 1.2 - 0.3 = 0.9 s, so only
    // those born in the first tenth of a second can be gone.
    EXPECT_GT(ps->getParticleCount(), 40);
    EXPECT_LE(ps->getParticleCount(), 60);
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    // 95 frames are about 1.58 s, so even a particle born just before the stop has died.
    tick(*ps, 95);  // the longest life is 1.5 s
    EXPECT_EQ(ps->getParticleCount(), 0);

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    tick(*ps, 30);
    EXPECT_GT(ps->getParticleCount(), 20);

    auto capped = still();
    capped->setTotalParticles(5);
    // Two seconds at ten a second would make 20 particles, and none has died, so the count of 5
    // comes from the cap.
    tick(*capped, 120);
    EXPECT_EQ(capped->getParticleCount(), 5);
    EXPECT_TRUE(capped->isFull());
}

TEST_F(ParticleTest, RadiusEmittersCircleTheSourceAndShrinkInward) {
    auto ring = ParticleSystem::create(kDir + "ring.plist");
    tick(*ring, 2);
    auto first = ring->getParticlePositions();
    ASSERT_FALSE(first.empty());
    // The radius shrinks from 60 to 10 over a life of one second, which is under 2 points in two
    // frames.
    EXPECT_NEAR(first[0].length(), 60, 2);
    // 56 frames in total are about 0.93 s, so the oldest particles are near the inner radius but
    // still alive. The bounds below leave half a point of slack on either side.
    tick(*ring, 54);  // under one life later
    for (Vec2 p : ring->getParticlePositions()) {
        EXPECT_LE(p.length(), 60.5f);
        EXPECT_GE(p.length(), 9.5f);
    }
}

TEST_F(ParticleTest, FinishedSystemsRemoveThemselvesWhenAsked) {
    auto scene = Scene::create();
    Stage::instance().runWithScene(scene);
    Stage::instance().tick(0);
    auto ring = ParticleSystem::create(kDir + "ring.plist");  // 0.5 s of emission, 1 s lives
    ring->setAutoRemoveOnFinish(true);
    scene->addChild(ring);
    auto keep = ParticleSystem::create(kDir + "ring.plist");
    scene->addChild(keep);
    // After one second emission has ended, but particles born near 0.5 s live until about 1.5 s.
    // The system is inactive yet must stay until they are gone.
    for (int i = 0; i < 60; ++i)
        Stage::instance().tick(1.0f / 60);
    EXPECT_FALSE(ring->isActive());
    EXPECT_EQ(ring->getParent(), scene.get());
    // This brings the time to about 1.67 s, past the last death. The second system, which did not
    // ask for removal, shows that running empty is not enough to be removed.
    for (int i = 0; i < 40; ++i)
        Stage::instance().tick(1.0f / 60);
    EXPECT_EQ(ring->getParent(), nullptr);
    EXPECT_EQ(keep->getParent(), scene.get());
    EXPECT_EQ(keep->getParticleCount(), 0);
}

TEST_F(ParticleTest, PositionTypesDecideWhatParticlesFollow) {
    auto scene = Scene::create();
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 afterSystemMoves;  // local position of a particle born at the origin
        Vec2 afterParentMoves;
    } cases[] = {
        {ParticleSystem::PositionType::Free, {-100, 0}, {-100, -50}},
        {ParticleSystem::PositionType::Relative, {-100, 0}, {-100, 0}},
        {ParticleSystem::PositionType::Grouped, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto parent = make<Node>();
        parent->setPosition(Vec2(10, 10));
        auto ps = still();
        ps->setPositionType(c.type);
        parent->addChild(ps);
        // Seven frames are about 0.117 s, just past the 0.1 s at which the first particle is due
        // and well before the second.
        tick(*ps, 7);  // one particle
        ASSERT_EQ(ps->getParticleCount(), 1);
        EXPECT_EQ(ps->getParticlePositions()[0], Vec2(0, 0));
        // No frame is run between the move and the reading, so the change comes purely from the
        // positions. Free and relative particles stay behind by 100, and grouped ones travel with
        // the system.
        ps->setPosition(Vec2(100, 0));
        Vec2 a = ps->getParticlePositions()[0];
        EXPECT_NEAR(a.x, c.afterSystemMoves.x, 1e-3);
        EXPECT_NEAR(a.y, c.afterSystemMoves.y, 1e-3);
        // The parent rises by 50. A free particle keeps its world place and so falls 50 behind,
        // while a relative one is carried along by the parent.
        parent->setPosition(Vec2(10, 60));
        Vec2 b = ps->getParticlePositions()[0];
        EXPECT_NEAR(b.x, c.afterParentMoves.x, 1e-3);
        EXPECT_NEAR(b.y, c.afterParentMoves.y, 1e-3);
    }
}

TEST_F(ParticleTest, UnreadableFilesGiveAnEmptySystemLoggedOnce) {
    for (const char* name : {"no_such.plist", "broken.plist"}) {
        SCOPED_TRACE(name);
        LogCapture logs;
        auto a = ParticleSystem::create(kDir + name);
        // The second load of the same file must not log again, which is why a single matching line
        // is expected for the two systems.
        auto b = ParticleSystem::create(kDir + name);
        // A failed load still returns a usable object with no particles, so callers can add and
        // update it like any other.
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isValid());
        EXPECT_FALSE(b->isValid());
        tick(*a, 60);
        EXPECT_EQ(a->getParticleCount(), 0);
        EXPECT_EQ(logs.count("ParticleSystem: \"" + kDir + name), 1);
    }

    // An empty system that was asked to go away when done goes at once.
    auto scene = Scene::create();
    Stage::instance().runWithScene(scene);
    Stage::instance().tick(0);
    auto broken = ParticleSystem::create(kDir + "broken.plist");
    broken->setAutoRemoveOnFinish(true);
    scene->addChild(broken);
    Stage::instance().tick(1.0f / 60);
    EXPECT_EQ(broken->getParent(), nullptr);
}

TEST_F(ParticleTest, ACorruptEmbeddedTextureDrawsNothingButTheFrameGoesOn) {
    LogCapture logs;
    auto bad = ParticleSystem::create(kDir + "bad_texture.plist");
    EXPECT_EQ(bad->getTexture(), nullptr);
    EXPECT_TRUE(logs.contains("has no usable texture"));
    tick(*bad, 30);  // it still simulates; it only cannot show anything

    testutil::HeadlessGL gl(32, 32);
    ASSERT_TRUE(gl.ok()) << gl.error();
    auto root = make<Node>();
    bad->setPosition(Vec2(16, 16));
    root->addChild(bad);
    auto good = ParticleSystem::create(kDir + "sparks.plist");
    good->setPosition(Vec2(16, 16));
    // The good system needs live particles by now, or it would have nothing to draw and the count
    // below would mean little.
    tick(*good, 30);
    root->addChild(good);
    gl.render(*root);
    // Two systems are in the tree but only one draw call is made: the one without a texture is
    // skipped and does not stop its sibling.
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 1u);
}

TEST_F(ParticleTest, InflatesGzipAndZlibAndRejectsCutData) {
    std::string text(5000, 'x');
    // Puts a changing letter at every seventh place, starting a, h, o, so that the text is not one
    // long run and a misplaced byte would show in the comparison.
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = char('a' + i % 26);
    // In zlib, adding 16 to the window bits selects a gzip wrapper, and the plain value gives a
    // zlib one.
    for (int windowBits : {15 + 16, 15}) {  // gzip, zlib
        SCOPED_TRACE(windowBits);
        z_stream zs{};
        ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // deflateBound gives the largest size the result can need, so a single call with Z_FINISH
        // can complete the stream.
        std::string packed(deflateBound(&zs, text.size()), '\0');
        zs.next_in = reinterpret_cast<Bytef*>(text.data());
        zs.avail_in = static_cast<uInt>(text.size());
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = static_cast<uInt>(packed.size());
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        // The buffer was sized for the worst case. Without trimming, the unused tail would count
        // as packed data and half of it would not be a true cut.
        packed.resize(zs.total_out);
        deflateEnd(&zs);

        std::string out;
        EXPECT_TRUE(inflateData(packed, out));
        EXPECT_EQ(out, text);
        // Half a stream has no proper end and must be refused. The output still held the full text
        // from the call before, so the check that it is empty shows it is cleared on failure.
        EXPECT_FALSE(inflateData(packed.substr(0, packed.size() / 2), out));
        EXPECT_TRUE(out.empty());
        // The text is 5000 bytes, far above the limit of 100 passed here.
        EXPECT_FALSE(inflateData(packed, out, 100));  // larger than allowed
    }
    std::string out;
    EXPECT_FALSE(inflateData("", out));
    EXPECT_FALSE(inflateData("plain text", out));
}

// The same file and the same ticks give the same picture, every run.
TEST_F(ParticleTest, GoldenAfterFixedTicks) {
    testutil::HeadlessGL gl(128, 128);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Builds new systems on each call and advances them before they are drawn: 45 frames is 0.75 s
    // for the sparks, and 20 frames is about 0.33 s for the ring, which is still emitting.
    auto makeScene = [&] {
        auto root = make<Node>();
        auto sparks = ParticleSystem::create(kDir + "sparks.plist");
        sparks->setPosition(Vec2(40, 30));
        tick(*sparks, 45);
        root->addChild(sparks);
        auto ring = ParticleSystem::create(kDir + "ring.plist");
        ring->setPosition(Vec2(90, 80));
        tick(*ring, 20);
        root->addChild(ring);
        return root;
    };
    engine::Image first = gl.render(*makeScene());
    EXPECT_TRUE(testutil::matchesGolden(first, "particle_sparks_and_ring"));
    // The second scene is built later in the same process, so random numbers carried over from the
    // first would change the picture. Equal images show that each system starts from the same
    // state.
    EXPECT_TRUE(testutil::sameImage(first, gl.render(*makeScene())));
}

}  // namespace
