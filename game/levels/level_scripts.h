#pragma once
// From a level number to its script: the one place that knows which levels have a script of their own.

#include <string>

#include "engine/ref.h"

class Level;

// Level n as its script builds it; a level without a script yet is built generically from its file.
engine::Ptr<Level> createLevelScript(int n);
// Whether level n has a script of its own.
bool hasLevelScript(int n);
