#pragma once
// One PNG of a whole built level for its author: every body by type and shape, the sprites' placement boxes,
// checkpoints, stars, the exit line or teleport, view points and the camera's path, the frame (the camera's
// bounds), water, a metre grid, a legend and the level's name.

#include <string>

class Level;

namespace check_levels {

struct LevelReport;

// False, with the reason, when the picture could not be written.
bool drawLevelPicture(Level& level, const LevelReport& report, const std::string& path, std::string& error);

}  // namespace check_levels
