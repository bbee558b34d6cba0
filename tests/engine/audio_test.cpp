/*
 * Checks an audio backend that writes its commands down as lines of text and also tracks what is
 * playing, so a test can look at either the history or the current state. It then checks how the
 * process-wide audio object is replaced, and what the platform layer answers by default. Those two
 * objects are shared by the whole process, so their tests first pass null to get back to the
 * default.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform.h"

using engine::RecordingAudio;

namespace {

TEST(RecordingAudio, EffectsHaveIdsAndState) {
    RecordingAudio a;
    a.preloadEffect("star.ogg");
    unsigned one = a.playEffect("star.ogg");
    unsigned two = a.playEffect("laser.ogg", true);
    EXPECT_NE(one, 0u);
    EXPECT_NE(one, two);
    EXPECT_TRUE(a.isEffectPlaying(one));

    // Pausing keeps the voice and its id: it no longer counts as playing, but resumeEffect with
    // the same id brings it back.
    a.pauseAllEffects();
    EXPECT_FALSE(a.isEffectPlaying(two));
    a.resumeEffect(two);
    EXPECT_TRUE(a.isEffectPlaying(two));
    a.stopEffect(one);
    EXPECT_FALSE(a.isEffectPlaying(one));
    a.stopEffect(12345);          // unknown ids are harmless
    // Effect one is already stopped, so ending the laser voice here leaves the playing list empty.
    a.unloadEffect("laser.ogg");  // stops its voices
    EXPECT_TRUE(a.playingEffects().empty());
    EXPECT_TRUE(a.isEffectPreloaded("star.ogg"));
    a.unloadEffect("star.ogg");
    EXPECT_FALSE(a.isEffectPreloaded("star.ogg"));

    // Commands are recorded even when they have no effect, as with id 12345, while queries such as
    // isEffectPlaying leave no line. The ids come from the returned values, so the test does not
    // depend on how they are numbered.
    const std::vector<std::string> expected = {"preloadEffect star.ogg",
                                               "playEffect star.ogg",
                                               "playEffect laser.ogg loop",
                                               "pauseAllEffects",
                                               "resumeEffect " + std::to_string(two),
                                               "stopEffect " + std::to_string(one),
                                               "stopEffect 12345",
                                               "unloadEffect laser.ogg",
                                               "unloadEffect star.ogg"};
    EXPECT_EQ(a.calls(), expected);
    EXPECT_EQ(a.count("playEffect"), 2);
    // The text may span several words and need not cover the whole line: this one matches
    // "playEffect laser.ogg loop".
    EXPECT_EQ(a.count("playEffect laser.ogg"), 1);
    EXPECT_EQ(a.count("play"), 0);  // whole words only
}

TEST(RecordingAudio, MusicAndVolumes) {
    RecordingAudio a;
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.preloadBackgroundMusic("menu.ogg");
    a.playBackgroundMusic("menu.ogg", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_TRUE(a.isMusicLooping());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_TRUE(a.isMusicPaused());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    // The true argument shows up in the record as the word release, which is checked at the end of
    // the test.
    a.stopBackgroundMusic(true);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.currentMusic(), "");
    a.resumeBackgroundMusic();  // nothing to resume after a stop
    EXPECT_FALSE(a.isBackgroundMusicPlaying());

    a.setEffectsVolume(0.5f);
    // Volumes are limited to at most 1, so 3.0 reads back as 1.0.
    a.setBackgroundMusicVolume(3.0f);
    EXPECT_EQ(a.getEffectsVolume(), 0.5f);
    EXPECT_EQ(a.getBackgroundMusicVolume(), 1.0f);
    EXPECT_TRUE(a.called("setEffectsVolume 0.5"));
    EXPECT_TRUE(a.called("stopBackgroundMusic release"));
}

TEST(ProcessAudio, DefaultsToRecordingAndCanBeReplaced) {
    engine::setAudio(nullptr);
    auto* rec = dynamic_cast<RecordingAudio*>(&engine::audio());
    // A fatal check, because rec is dereferenced below.
    ASSERT_NE(rec, nullptr);
    engine::audio().playEffect("x.ogg");
    EXPECT_TRUE(rec->called("playEffect x.ogg"));
    auto fresh = std::make_unique<RecordingAudio>();
    // Taken before the move, which leaves fresh null. Comparing addresses then proves that this
    // very object was installed and not a copy.
    RecordingAudio* raw = fresh.get();
    engine::setAudio(std::move(fresh));
    EXPECT_EQ(&engine::audio(), raw);
    engine::setAudio(nullptr);
}

TEST(Platform, LanguageCodeFromLocale) {
    // The code is the part before the underscore or dot, so pt_BR gives pt. Names that carry no
    // language, such as C, POSIX or the empty string, and the single letter x fall back to en.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr", "fr"},    {"C", "en"}, {"C.UTF-8", "en"}, {"POSIX", "en"}, {"", "en"},
        {"pt_BR", "pt"},       {"EN_us", "en"}, {"x", "en"},
    };
    for (auto [locale, code] : cases)
        EXPECT_EQ(engine::languageCodeFromLocale(locale), code) << locale;
}

TEST(Platform, DefaultAnswersFromTheEnvironmentAndDoesNothingItCannot) {
    engine::setPlatform(nullptr);
    const char* keep = getenv("LC_ALL");
    std::string saved = keep ? keep : "";
    // LC_ALL outranks the other locale variables, so the result does not depend on how the machine
    // running the test is set up.
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    EXPECT_EQ(engine::platform().getCurrentLanguageCode(), "es");
    if (keep)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(engine::platform().getDPI(), 160);
    // Requests the default platform cannot carry out are answered with false, so a caller can tell
    // that nothing was opened or played.
    EXPECT_FALSE(engine::platform().openUrl("https://example.org"));
    EXPECT_FALSE(engine::platform().playVideo("intro.mp4"));
}

}  // namespace
