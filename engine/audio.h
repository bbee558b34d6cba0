#pragma once
// The sound engine as the game sees it: effects played by name with an id, and one background music.
// Names are resolved by the backend through Assets. The desktop backend plays them; RecordingAudio is
// silent and writes down every call, for tests and headless runs.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Audio {
  public:
    virtual ~Audio() = default;

    // --- effects ---
    virtual void preloadEffect(const std::string& name) = 0;
    virtual void unloadEffect(const std::string& name) = 0;
    // The id of the playing effect; 0 when it could not be played.
    virtual unsigned playEffect(const std::string& name, bool loop = false) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    // 0..1, clamped.
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

    // --- music ---
    virtual void preloadBackgroundMusic(const std::string& name) = 0;
    virtual void playBackgroundMusic(const std::string& name, bool loop = false) = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;

    // Stops everything and drops loaded data (the app is closing).
    virtual void end() {}
};

// Silent backend. Every call is kept as one text line ("playEffect star.ogg", "stopEffect 3",
// "playBackgroundMusic menu.ogg loop", "setEffectsVolume 0.5"); the state it implies is tracked so
// tests can ask what is loaded and what plays.
class RecordingAudio : public Audio {
  public:
    void preloadEffect(const std::string& name) override;
    void unloadEffect(const std::string& name) override;
    unsigned playEffect(const std::string& name, bool loop = false) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadBackgroundMusic(const std::string& name) override;
    void playBackgroundMusic(const std::string& name, bool loop = false) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void end() override;

    // --- for tests ---
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Calls equal to line, or starting with line followed by a space.
    int count(const std::string& line) const;
    bool called(const std::string& line) const { return count(line) > 0; }

    const std::set<std::string>& preloadedEffects() const { return preloaded_; }
    bool isEffectPreloaded(const std::string& name) const { return preloaded_.count(name) > 0; }
    // Effects started and not stopped (a silent effect never ends by itself, looping or not).
    struct PlayingEffect {
        std::string name;
        bool loop = false;
        bool paused = false;
    };
    const std::map<unsigned, PlayingEffect>& playingEffects() const { return playing_; }
    bool isEffectPlaying(unsigned id) const;

    const std::string& musicPreloaded() const { return musicPreloaded_; }
    const std::string& currentMusic() const { return music_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool isMusicPaused() const { return musicPlaying_ && musicPaused_; }

  private:
    void record(const std::string& line) { calls_.push_back(line); }

    std::vector<std::string> calls_;
    std::set<std::string> preloaded_;
    std::map<unsigned, PlayingEffect> playing_;
    unsigned nextId_ = 1;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    std::string musicPreloaded_;
    std::string music_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
};

// The process's sound engine; a RecordingAudio until a backend is set.
Audio& audio();
// Replaces the sound engine (null puts a fresh RecordingAudio back).
void setAudio(std::unique_ptr<Audio> backend);

}  // namespace engine
