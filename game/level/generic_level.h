#pragma once
// A level played without its script: after the base level's own construction, every named body element of
// the file becomes a body (with the picture of its name when the atlases have one), then the joints. Enemies
// and other objects whose classes make them are left out: they need their own code.

#include <string>

#include "engine/ref.h"

class Level;

// Builds the named elements and the joints of a level made by Level's constructor.
void buildNamedElementsGenerically(Level& level);
// Level n built from its file that way.
engine::Ptr<Level> createGenericLevel(int n);
// Any level file built that way, by the rules of level n.
engine::Ptr<Level> createGenericLevelFromFile(const std::string& fileName, int n);
