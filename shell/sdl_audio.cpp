#include "shell/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/log.h"

namespace shell {
namespace {

constexpr int kChannels = 32;

// Headroom: every voice (the music and each effect) is mixed at a quarter of its level, so the mixer's
// own sum of up to four full-scale voices never saturates; after the mix the output is doubled back, a
// single full-scale voice coming out at half scale (6 dB of headroom), and a soft limiter bends whatever
// rises above the knee towards the ceiling, so a loud effect over the music never hits full scale.
constexpr float kVoiceGain = 0.25f;
constexpr float kMakeUp = 2.0f;
constexpr float kKnee = 0.7f;
constexpr float kCeiling = 0.95f;

int mixVolume(float v) {
    if (!(v >= 0)) v = 0;  // NaN too
    return static_cast<int>(std::lround(std::min(v, 1.0f) * MIX_MAX_VOLUME * kVoiceGain));
}

// One sample of the mixed output (a share of full scale) through the make-up gain and the limiter.
float limit(float x) {
    x *= kMakeUp;
    const float a = std::abs(x);
    if (a <= kKnee) return x;
    const float bent = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
    return x < 0 ? -bent : bent;
}

float clampVolume(float v) {
    return !(v >= 0) ? 0.0f : std::min(v, 1.0f);
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        error = std::string("no Ogg Vorbis decoder: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> a(new SdlAudio());
    a->open_ = true;
    int n = Mix_AllocateChannels(kChannels);
    a->channelIds_.assign(static_cast<size_t>(std::max(n, 0)), 0);
    Mix_SetPostMix(&SdlAudio::afterMix, a.get());
    return a;
}

void SdlAudio::afterMix(void* self, uint8_t* stream, int bytes) {
    // The device was opened with MIX_DEFAULT_FORMAT: native 16-bit samples.
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = bytes / 2;
    int peak = 0;
    for (int i = 0; i < count; ++i) {
        const float out = limit(samples[i] / 32768.0f);
        samples[i] = static_cast<int16_t>(std::lround(out * 32767.0f));
        peak = std::max(peak, std::abs(int(samples[i])));
    }
    auto* audio = static_cast<SdlAudio*>(self);
    int seen = audio->peak_.load(std::memory_order_relaxed);
    while (peak > seen && !audio->peak_.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
    }
}

float SdlAudio::outputPeak() const {
    return peak_.load(std::memory_order_relaxed) / 32767.0f;
}

void SdlAudio::resetOutputPeak() {
    peak_.store(0, std::memory_order_relaxed);
}

SdlAudio::~SdlAudio() {
    end();
}

void SdlAudio::end() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    freeMusic();
    for (auto& [name, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

// The cache owns the chunk, so callers must not free it. Failures are not cached: a later request
// for the same name reads the file and logs again.
Mix_Chunk* SdlAudio::chunkFor(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    if (!open_ || name.empty()) return nullptr;
    bool ok = false;
    std::string data = engine::Assets::instance().readFile(name, &ok);
    if (!ok || data.empty()) {
        engine::log("audio: no sound '%s'", name.c_str());
        return nullptr;
    }
    // The chunk is decoded whole, so the bytes need not outlive the call.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1);
    if (!chunk) {
        engine::log("audio: cannot decode '%s': %s", name.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[name] = chunk;
    return chunk;
}

void SdlAudio::preloadEffect(const std::string& name) {
    chunkFor(name);
}

void SdlAudio::unloadEffect(const std::string& name) {
    auto it = chunks_.find(name);
    if (it == chunks_.end()) return;
    // A chunk still mixing must be stopped before its samples are freed.
    for (int ch = 0; ch < static_cast<int>(channelIds_.size()); ++ch) {
        if (Mix_GetChunk(ch) == it->second && Mix_Playing(ch)) Mix_HaltChannel(ch);
        // A finished channel still reports its last chunk, so its old id is cleared even when
        // nothing had to be halted.
        if (Mix_GetChunk(ch) == it->second) channelIds_[static_cast<size_t>(ch)] = 0;
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

unsigned SdlAudio::playEffect(const std::string& name, bool loop) {
    Mix_Chunk* chunk = chunkFor(name);
    if (!chunk) return 0;
    // Channel -1 picks a free one. The last argument counts repeats: 0 plays once, -1 loops
    // without end.
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(channelIds_.size())) {
        // Every channel busy: the effect is dropped, as a phone's mixer drops it.
        return 0;
    }
    Mix_Volume(ch, mixVolume(effectsVolume_));
    unsigned id = nextId_++;
    // When the counter wraps, 0 is skipped: it means failure to the caller and an empty slot in
    // channelIds_.
    if (nextId_ == 0) nextId_ = 1;
    channelIds_[static_cast<size_t>(ch)] = id;
    return id;
}

int SdlAudio::channelOf(unsigned id) const {
    if (id == 0) return -1;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch)
        if (channelIds_[ch] == id) {
            int c = static_cast<int>(ch);
            // An id stays in its slot after the sound ends, so the mixer is asked whether the
            // channel is still in use.
            return (Mix_Playing(c) || Mix_Paused(c)) ? c : -1;
        }
    return -1;
}

void SdlAudio::stopEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelIds_[static_cast<size_t>(ch)] = 0;
}

void SdlAudio::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

void SdlAudio::pauseEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_Pause(ch);
}

void SdlAudio::resumeEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_Resume(ch);
}

void SdlAudio::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (open_) Mix_Volume(-1, mixVolume(effectsVolume_));
}

void SdlAudio::freeMusic() {
    if (music_) {
        // The music streams from musicData_, so it is halted and freed before that buffer is
        // cleared.
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicData_.clear();
    musicName_.clear();
}

bool SdlAudio::loadMusic(const std::string& name) {
    if (music_ && musicName_ == name) return true;
    // The old track goes before the new one is known to load, so an unknown or empty name leaves
    // no music at all.
    freeMusic();
    if (!open_ || name.empty()) return false;
    bool ok = false;
    std::string data = engine::Assets::instance().readFile(name, &ok);
    if (!ok || data.empty()) {
        engine::log("audio: no music '%s'", name.c_str());
        return false;
    }
    musicData_ = std::move(data);
    music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(musicData_.data(), static_cast<int>(musicData_.size())), 1);
    if (!music_) {
        engine::log("audio: cannot decode music '%s': %s", name.c_str(), Mix_GetError());
        musicData_.clear();
        return false;
    }
    musicName_ = name;
    return true;
}

void SdlAudio::preloadBackgroundMusic(const std::string& name) {
    loadMusic(name);
}

void SdlAudio::playBackgroundMusic(const std::string& name, bool loop) {
    if (!loadMusic(name)) return;
    Mix_VolumeMusic(mixVolume(musicVolume_));
    // Music counts plays, not repeats as channels do, so here 1 means once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        engine::log("audio: cannot play music '%s': %s", name.c_str(), Mix_GetError());
}

void SdlAudio::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    // Without releaseData the track stays loaded, and playing the same name again skips the file
    // read.
    if (releaseData) freeMusic();
}

void SdlAudio::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudio::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

bool SdlAudio::isBackgroundMusicPlaying() const {
    // The mixer reports paused music as playing, hence the second test.
    return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

}  // namespace shell
