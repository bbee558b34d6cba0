#include "shell/sdl_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace {

// A short 16-bit mono tone as a WAV file: SDL_mixer decodes it like the game's Ogg files, so the
// channel and id bookkeeping can be tested without an encoder.
void writeWav(const fs::path& p, int samples, int16_t amplitude = 3000, int halfPeriod = 20) {
    std::ofstream f(p, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(samples) * 2;
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (int i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>((i / halfPeriod) % 2 ? amplitude : -amplitude));
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dummy driver mixes into nothing: a real mixer without a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = fs::temp_directory_path() / ("tumbo_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Sounds");
        writeWav(dir / "Sounds" / "long.wav", 22050 * 5);
        writeWav(dir / "Sounds" / "other.wav", 22050 * 5);
        // Full-scale tones, as loud as a mastered music track and a loud effect get.
        writeWav(dir / "Sounds" / "loud_music.wav", 22050 * 5, 32767, 37);
        writeWav(dir / "Sounds" / "loud_effect.wav", 22050 * 5, 32767, 23);
        std::ofstream(dir / "Sounds" / "broken.ogg") << "OggS but not really";
        engine::Assets::resetInstance();
        engine::Assets::instance().setResourceRoot(dir.string());
        engine::Assets::instance().setSearchPaths({"Sounds"});
        std::string error;
        audio = shell::SdlAudio::open(error);
        ASSERT_TRUE(audio) << error;
    }
    void TearDown() override {
        audio.reset();
        engine::Assets::resetInstance();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<shell::SdlAudio> audio;
};

TEST_F(SdlAudioTest, AStaleIdNeverStopsTheEffectNowOnItsChannel) {
    unsigned a = audio->playEffect("long.wav");
    ASSERT_NE(a, 0u);
    int ch = audio->channelOf(a);
    ASSERT_GE(ch, 0);
    audio->stopEffect(a);
    // -1 means the id no longer holds a channel. Ids are not handed out again with the channel,
    // which is why b must differ from a below.
    EXPECT_EQ(audio->channelOf(a), -1);
    unsigned b = audio->playEffect("other.wav");
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // b most likely took a's channel; stopping a again must leave b alone either way.
    audio->stopEffect(a);
    EXPECT_GE(audio->channelOf(b), 0);
}

TEST_F(SdlAudioTest, UnloadingStopsItsVoicesOnly) {
    // One voice is started with the flag and one without, so unloading has to end both kinds.
    unsigned a1 = audio->playEffect("long.wav", true);
    unsigned a2 = audio->playEffect("long.wav");
    unsigned b = audio->playEffect("other.wav");
    ASSERT_TRUE(a1 && a2 && b);
    audio->unloadEffect("long.wav");
    EXPECT_EQ(audio->channelOf(a1), -1);
    EXPECT_EQ(audio->channelOf(a2), -1);
    EXPECT_GE(audio->channelOf(b), 0);
    // And it loads again on demand.
    EXPECT_NE(audio->playEffect("long.wav"), 0u);
}

TEST_F(SdlAudioTest, MissingOrBrokenSoundsGiveNoIdAndALine) {
    // The capture must exist before the calls whose log lines it is to collect.
    engine::LogCapture log;
    EXPECT_EQ(audio->playEffect("nothing.ogg"), 0u);
    EXPECT_EQ(audio->playEffect("broken.ogg"), 0u);
    EXPECT_EQ(audio->playEffect(""), 0u);
    EXPECT_TRUE(log.contains("no sound 'nothing.ogg'"));
    EXPECT_TRUE(log.contains("cannot decode 'broken.ogg'"));
    // Stopping and pausing ids that never played is harmless.
    audio->stopEffect(0);
    audio->pauseEffect(12345);
    audio->resumeEffect(12345);
}

TEST_F(SdlAudioTest, MusicPausesAndResumes) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("long.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // A paused track counts as not playing, and resuming must bring it back without a new play
    // call.
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    engine::LogCapture log;
    audio->playBackgroundMusic("nothing.ogg", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(log.contains("no music 'nothing.ogg'"));
}

TEST_F(SdlAudioTest, VolumesAreClamped) {
    audio->setEffectsVolume(2.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    // NaN is neither below 0 nor above 1, so a clamp made of those two comparisons alone would let
    // it through; it must end as 0.
    audio->setBackgroundMusicVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    audio->setBackgroundMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.25f);
}

// Waits, at most a few seconds, until the mixer has put out some buffers of what plays now.
float peakOfTheNextBuffers(shell::SdlAudio& audio) {
    audio.resetOutputPeak();
    for (int i = 0; i < 200 && audio.outputPeak() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return audio.outputPeak();
}

TEST_F(SdlAudioTest, ALoudEffectOverLoudMusicDoesNotClip) {
    audio->playBackgroundMusic("loud_music.wav", true);
    const float music = peakOfTheNextBuffers(*audio);
    EXPECT_GT(music, 0.3f) << "the music is heard";
    ASSERT_NE(audio->playEffect("loud_effect.wav"), 0u);
    const float both = peakOfTheNextBuffers(*audio);
    EXPECT_LT(both, 0.98f) << "music and effect together stay below full scale";
    EXPECT_GT(both, music) << "the effect is heard over the music";
    // Several effects at once are held below full scale too.
    for (int i = 0; i < 4; ++i)
        audio->playEffect("loud_effect.wav");
    EXPECT_LT(peakOfTheNextBuffers(*audio), 0.98f);
}

}  // namespace
