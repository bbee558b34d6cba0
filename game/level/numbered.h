#pragma once
// The name of one member of a numbered series: level elements, atlases, files and sounds are named so
// ("bridge%d", 3 gives "bridge3"; "Level_%02d", 7 gives "Level_07").

#include <cstdio>
#include <string>

inline std::string numbered(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}
