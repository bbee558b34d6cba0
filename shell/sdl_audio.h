#pragma once
// The desktop's sound engine on SDL2_mixer (Ogg Vorbis): effects decoded once per name and played on
// mixer channels, one looping background music. Names are resolved and read through engine::Assets.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace shell {

class SdlAudio : public engine::Audio {
  public:
    // Opens the audio device; null (with the reason in error) when there is none, as on CI machines.
    static std::unique_ptr<SdlAudio> open(std::string& error);
    ~SdlAudio() override;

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
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void end() override;

    // The channel an effect id plays on, -1 when it is no longer playing (for tests).
    int channelOf(unsigned id) const;
    // The loudest sample the mixer put out since the last reset, as a share of full scale.
    float outputPeak() const;
    void resetOutputPeak();

  private:
    SdlAudio() = default;
    Mix_Chunk* chunkFor(const std::string& name);
    bool loadMusic(const std::string& name);
    void freeMusic();

    std::map<std::string, Mix_Chunk*> chunks_;
    // Which effect id each channel plays now; a channel reused by a newer effect no longer answers to the
    // old id, so stopping a finished effect never stops someone else's.
    std::vector<unsigned> channelIds_;
    unsigned nextId_ = 1;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;

    std::string musicName_;
    std::string musicData_;  // SDL_mixer streams music from this buffer while it plays
    Mix_Music* music_ = nullptr;
    bool open_ = false;
    // Written by the mixer's thread after each buffer it mixes.
    std::atomic<int> peak_{0};
    static void afterMix(void* self, uint8_t* stream, int bytes);
};

}  // namespace shell
