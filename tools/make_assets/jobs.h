#pragma once
// The pieces of work make_assets runs, each independent so they can run on several threads.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/make_assets/atlas.h"

namespace tools {

using Job = std::function<bool()>;

struct Paths {
    std::string out;     // the build's asset folder
    std::string source;  // the hand-written assets (level files in Physics/)
    std::string graphics() const { return out + "/Graphics/GraphicsMedium"; }
    std::string fonts() const { return out + "/Fonts/FontsMedium"; }
    std::string music() const { return out + "/Music"; }
    std::string sounds() const { return out + "/Sounds"; }
    std::string particles() const { return out + "/Particles"; }
};

void addSharedArtJobs(const Paths& p, std::vector<Job>& jobs);
void addLevelArtJobs(const Paths& p, std::vector<Job>& jobs);
void addFontJobs(const Paths& p, std::vector<Job>& jobs);
void addSoundJobs(const Paths& p, std::vector<Job>& jobs);
void addParticleJobs(const Paths& p, std::vector<Job>& jobs);

// The frames drawn from level n's file (none when the file is missing), excluding the names the
// shared atlases already give that level.
std::vector<FrameSpec> levelArtFrames(const Paths& p, int level);

// The atlas that holds level n's own art: "Level_%02d" where the level loads one, else an atlas of
// its volume that it does load.
std::string levelArtAtlas(int level);

// Frame names of the shared atlases a level of volume `vol` has loaded beside its own.
std::set<std::string> sharedFramesForVolume(int vol);

}  // namespace tools
