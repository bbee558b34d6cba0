/*
 * Holds the process's one sound engine and implements the silent one, which writes each call down
 * as text and then updates a small model of what would be sounding. Effects live in playing_ by
 * id: playEffect adds an entry, while stopping, unloading or ending removes it. Music is tracked
 * apart, with one flag for started and one for paused. Calls are recorded even when they change
 * nothing, so the list shows what was asked for and the model shows the result.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

std::unique_ptr<Audio>& slot() {
    static std::unique_ptr<Audio> a;
    return a;
}

// Only NaN differs from itself, and std::clamp would let it through; it becomes 0 here.
float clampVolume(float v) {
    return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// %g drops trailing zeros, so half volume reads "0.5" and full volume "1", which is the form
// count() has to be given.
std::string volumeText(float v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

Audio& audio() {
    if (!slot()) slot() = std::make_unique<RecordingAudio>();
    return *slot();
}

void setAudio(std::unique_ptr<Audio> backend) {
    // The previous engine is destroyed here, so a reference obtained from audio() must not be kept
    // across this call.
    slot() = backend ? std::move(backend) : std::make_unique<RecordingAudio>();
}

// The space keeps longer names and ids apart: "stopEffect 3" does not count "stopEffect 30", while
// "playEffect a.ogg" does count "playEffect a.ogg loop". The size test comes first so that the
// index stays in range.
int RecordingAudio::count(const std::string& line) const {
    int n = 0;
    for (const auto& c : calls_)
        if (c == line ||
            (c.size() > line.size() && c.compare(0, line.size(), line) == 0 && c[line.size()] == ' '))
            ++n;
    return n;
}

bool RecordingAudio::isEffectPlaying(unsigned id) const {
    auto it = playing_.find(id);
    return it != playing_.end() && !it->second.paused;
}

void RecordingAudio::preloadEffect(const std::string& name) {
    record("preloadEffect " + name);
    preloaded_.insert(name);
}

void RecordingAudio::unloadEffect(const std::string& name) {
    record("unloadEffect " + name);
    preloaded_.erase(name);
    // Unloading a sound stops its voices, as a real mixer must before it frees the samples.
    for (auto it = playing_.begin(); it != playing_.end();)
        it = it->second.name == name ? playing_.erase(it) : std::next(it);
}

unsigned RecordingAudio::playEffect(const std::string& name, bool loop) {
    record("playEffect " + name + (loop ? " loop" : ""));
    // The attempt is already recorded, but no voice is made and no id is used up.
    if (name.empty()) return 0;
    unsigned id = nextId_++;
    // When the counter wraps round it skips 0, which callers read as failure.
    if (nextId_ == 0) nextId_ = 1;
    playing_[id] = PlayingEffect{name, loop, false};
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    record("stopEffect " + std::to_string(id));
    playing_.erase(id);
}

void RecordingAudio::stopAllEffects() {
    record("stopAllEffects");
    playing_.clear();
}

void RecordingAudio::pauseEffect(unsigned id) {
    record("pauseEffect " + std::to_string(id));
    // An unknown or stopped id is looked up, not indexed, because operator[] would create an entry
    // for it.
    auto it = playing_.find(id);
    if (it != playing_.end()) it->second.paused = true;
}

void RecordingAudio::resumeEffect(unsigned id) {
    record("resumeEffect " + std::to_string(id));
    auto it = playing_.find(id);
    if (it != playing_.end()) it->second.paused = false;
}

void RecordingAudio::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& [id, e] : playing_)
        e.paused = true;
}

// There is one paused flag per effect, so this also resumes effects that were paused one by one.
void RecordingAudio::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& [id, e] : playing_)
        e.paused = false;
}

void RecordingAudio::setEffectsVolume(float volume) {
    // Clamped before recording, so a request for 1.5 is written down as 1.
    effectsVolume_ = clampVolume(volume);
    record("setEffectsVolume " + volumeText(effectsVolume_));
}

void RecordingAudio::preloadBackgroundMusic(const std::string& name) {
    record("preloadBackgroundMusic " + name);
    // Only the latest name is kept; a second preload replaces the first.
    musicPreloaded_ = name;
}

void RecordingAudio::playBackgroundMusic(const std::string& name, bool loop) {
    record("playBackgroundMusic " + name + (loop ? " loop" : ""));
    music_ = name;
    musicLoop_ = loop;
    // An empty name replaces the current music but leaves nothing playing.
    musicPlaying_ = !name.empty();
    musicPaused_ = false;
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    record(releaseData ? "stopBackgroundMusic release" : "stopBackgroundMusic");
    musicPlaying_ = false;
    musicPaused_ = false;
    // Without release the name stays, so currentMusic() still tells what was played last.
    if (releaseData) {
        music_.clear();
        musicPreloaded_.clear();
    }
}

void RecordingAudio::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Pausing while nothing plays leaves the flag alone.
    if (musicPlaying_) musicPaused_ = true;
}

void RecordingAudio::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    // musicPlaying_ is not touched, so resuming cannot restart music that was stopped.
    musicPaused_ = false;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    record("setBackgroundMusicVolume " + volumeText(musicVolume_));
}

// The call list, the volumes and nextId_ survive, so tests can still inspect the calls and later
// effects get new ids.
void RecordingAudio::end() {
    record("end");
    playing_.clear();
    preloaded_.clear();
    musicPlaying_ = musicPaused_ = false;
    music_.clear();
    musicPreloaded_.clear();
}

}  // namespace engine
