// libFuzzer target: arbitrary bytes as a property list (sprite atlases, particle files). Parses, then walks
// every value through every lenient conversion and the packers' point/size/rect spellings, as the atlas
// reader does; a dict that looks like a particle file configures a particle system, which then runs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/plist.h"

namespace {
void walk(const engine::PlistValue& v, int depth) {
    (void)v.asString();
    (void)v.asDouble();
    (void)v.asFloat();
    (void)v.asInt();
    (void)v.asBool();
    if (v.type() == engine::PlistValue::Type::String) {
        const std::string s = v.asString();
        (void)engine::plistPoint(s);
        (void)engine::plistSize(s);
        (void)engine::plistRect(s);
        (void)engine::decodeBase64(s);
    }
    if (depth > 80) return;
    for (const auto& [k, c] : v.asDict())
        walk(c, depth + 1);
    for (const auto& c : v.asArray())
        walk(c, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::PlistValue root;
    std::string error;
    engine::parsePlist(bytes, root, &error);
    walk(root, 0);
    if (root.isDict() && root.has("maxParticles")) {
        engine::Ptr<engine::ParticleSystem> ps = engine::make<engine::ParticleSystem>();
        if (ps->initWithDictionary(root, "", "fuzz")) {
            for (int i = 0; i < 30; ++i)
                ps->update(1.0f / 30);
        }
    }
    return 0;
}
