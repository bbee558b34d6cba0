// libFuzzer target: arbitrary bytes as a localised strings file ("KEY" = "value"; lines).

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "game/host/localized_string.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int badLines = 0;
    const auto table = parseLocalizedStrings(bytes, &badLines);
    // Every key and value came out of the input, so neither can be longer than it.
    for (const auto& [k, v] : table) {
        if (k.size() > size || v.size() > size) __builtin_trap();
    }
    return 0;
}
