// libFuzzer target: arbitrary bytes as a recording (what --replay reads). A recording that parses is
// written out and parsed again, and must come back the same.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "shell/recording.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    shell::Recording r;
    std::string error;
    if (!shell::Recording::parse(bytes, r, error)) return 0;
    shell::ReplaySource src(r);
    size_t n = 0;
    while (!src.done() && n++ < 100000)
        (void)src.next();
    shell::Recording again;
    if (!shell::Recording::parse(r.serialize(), again, error)) __builtin_trap();
    // What a replay plays must come back the same (a level number beside a level file is not played).
    const bool sameLevel = r.levelFile.empty() ? again.level == r.level : again.levelFile == r.levelFile;
    if (again.frameCount != r.frameCount || again.events != r.events || !sameLevel || again.mode != r.mode ||
        again.seed != r.seed)
        __builtin_trap();
    for (const shell::DtChange& d : r.dts)
        if (again.dtAt(d.frame) != r.dtAt(d.frame)) __builtin_trap();
    return 0;
}
