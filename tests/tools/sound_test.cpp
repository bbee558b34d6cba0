// The generated sounds and music decode as Ogg Vorbis and have sane lengths.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <string>

#include "asset_files.h"

using namespace asset_test;

namespace {

// Result of one decode attempt. The defaults describe a failure, so early returns need to set
// nothing.
struct Decoded {
    bool ok = false;
    double seconds = 0;
    // Counted per channel, so a stereo file does not count twice.
    long samplesRead = 0;
    int channels = 0;
    // Largest absolute value found in the first channel of the decoded part.
    double peak = 0;
};

// Opens the file, reads channel count and total length from the stream, then decodes up to about
// 44100 samples per channel to prove that the data is playable and to measure its peak. ok means
// at least one sample came out, not that the whole file was decoded.
Decoded decode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return d;
    if (ov_open(f, &vf, nullptr, 0) != 0) {
        // When ov_open fails the FILE still belongs to the caller. After a success vorbisfile owns
        // it, and ov_clear closes it.
        std::fclose(f);
        return d;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    d.channels = vi ? vi->channels : 0;
    d.seconds = ov_time_total(&vf, -1);
    float** pcm;
    int section = 0;
    // Bounds the work on long music. The limit is tested between blocks of up to 1024 samples, so
    // the total may end slightly above 44100.
    while (d.samplesRead < 44100) {
        long n = ov_read_float(&vf, &pcm, 1024, &section);
        // Zero is the end of the stream and a negative value an error. Either one ends the loop,
        // and what was decoded before it still counts.
        if (n <= 0) break;
        for (long i = 0; i < n; ++i)
            d.peak = std::max(d.peak, double(std::abs(pcm[0][i])));
        d.samplesRead += n;
    }
    d.ok = d.samplesRead > 0;
    ov_clear(&vf);  // closes the file
    return d;
}

}  // namespace

// Adding an effect name here requires a matching .ogg file under Sounds. ok is an ASSERT because
// the length and peak of a failed decode are only the zero defaults, which would add misleading
// failures.
TEST(SoundFiles, EveryEffectDecodesAndIsShortAndAudible) {
    const char* effects[] = {"pl_angel",
                             "pl_damage",
                             "pl_jump1",
                             "pl_jump2",
                             "pl_jump3",
                             "reset",
                             "star",
                             "pause",
                             "btn_click1",
                             "checkpoint",
                             "box_boom",
                             "get_achievement",
                             "get_medal",
                             "un_pause",
                             "need_reset",
                             "new_level",
                             "pl_drown",
                             "pl_fall",
                             "water_splash",
                             "box_grrr",
                             "box_helmet",
                             "box_drown",
                             "box_fall",
                             "ninja_kill",
                             "ninja_punch",
                             "circiular_wood_action",
                             "circular_saw_loop",
                             "door_end",
                             "door_slide",
                             "flashlight_blink",
                             "stick_slide",
                             "pl_laser",
                             "chain",
                             "chain_broke",
                             "boom",
                             "conveer",
                             "laser",
                             "lift_loop",
                             "press",
                             "red_button_light",
                             "alien_ray",
                             "gravity",
                             "laser_off",
                             "laser_on",
                             "speed_up",
                             "teleport_in",
                             "teleport_out",
                             "boom_angry",
                             "key_taken",
                             "bullet_fire_1",
                             "bullet_fire_2",
                             "bullet_fire_3",
                             "boom_boom",
                             "door_open",
                             "boss_damage",
                             "boss_grrr",
                             "boss_jump",
                             "boss_jump_boom",
                             "boss_tired",
                             "boss5_crash",
                             "boss5_triangle"};
    for (const char* name : effects) {
        SCOPED_TRACE(name);
        Decoded d = decode(assetDir() + "/Sounds/" + name + ".ogg");
        ASSERT_TRUE(d.ok) << "does not decode";
        EXPECT_GE(d.channels, 1);
        EXPECT_GT(d.seconds, 0.03);
        EXPECT_LT(d.seconds, 3.0);
        EXPECT_GT(d.peak, 0.05) << "silent";
        // Samples are floats where 1.0 is full scale. Lossy decoding can overshoot that a little,
        // hence a limit of 1.2.
        EXPECT_LT(d.peak, 1.2) << "clipping";
    }
}

// Length comes from the whole stream, but the peak only from its opening samples, about one second
// at 44.1 kHz, so a track must become audible within that part.
TEST(SoundFiles, EveryMusicLoopDecodesAndLastsSeconds) {
    // "menu.aifc" is completed with ".ogg" like every sound name; the level selection asks for "menu".
    for (const char* name :
         {"menu", "menu.aifc", "game1", "game2", "game3", "game4", "game5", "boss", "boss3"}) {
        SCOPED_TRACE(name);
        Decoded d = decode(assetDir() + "/Music/" + name + ".ogg");
        ASSERT_TRUE(d.ok);
        EXPECT_GT(d.seconds, 2.0);
        EXPECT_LT(d.seconds, 30.0);
        EXPECT_GT(d.peak, 0.05);
    }
}

TEST(SoundFiles, AFileThatIsNotVorbisIsRefused) {
    // The decoder check above must be able to fail: a PNG is not a sound.
    Decoded d = decode(graphicsDir() + "/Level.png");
    // A file that opens but holds no Vorbis stream is turned away by ov_open.
    EXPECT_FALSE(d.ok);
    // A name that does not exist takes the earlier exit, where fopen returns null.
    EXPECT_FALSE(decode(assetDir() + "/Sounds/no_such_effect.ogg").ok);
}
