#pragma once
// From a level number to its script: the one place that knows which levels have a script of their own.

#include <initializer_list>
#include <string>

#include "engine/ref.h"

class Level;

// Level n as its script builds it; a level without a script yet is built generically from its file. With a
// file name, the script builds that file instead of the level's own (tools and tests).
engine::Ptr<Level> createLevelScript(int n, const std::string& file = {});
// Whether level n has a script of its own.
bool hasLevelScript(int n);
// A script's extra sprite atlases, loaded in the order given.
void addAtlases(std::initializer_list<const char*> names);
