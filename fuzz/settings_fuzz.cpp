// libFuzzer target: arbitrary bytes as a settings file. Whatever the reader keeps (the whole file, or the
// entries still whole in a damaged one) must write out as a file that reads back whole and the same.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/settings_store.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string why;
    using engine::SettingsStore;
    const SettingsStore::ReadResult r = SettingsStore::parse(bytes, values, &why);
    if (r == SettingsStore::ReadResult::NotAStore && !values.empty()) __builtin_trap();
    const std::string written = SettingsStore::serialize(values);
    std::map<std::string, std::string> again;
    if (SettingsStore::parse(written, again) != SettingsStore::ReadResult::Whole) __builtin_trap();
    if (again != values) __builtin_trap();
    return 0;
}
