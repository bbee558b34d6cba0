// libFuzzer target: arbitrary bytes as a BMFont text file. Parses, then asks for the metrics, every char
// and kerning pair a label would ask for. Page textures are not loaded (no files beside the bytes).

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/log.h"
#include "engine/texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::Ptr<engine::BitmapFont> font = engine::make<engine::BitmapFont>();
    std::string error;
    if (!font->parse(bytes, "", &error)) return 0;
    (void)font->getLineHeight();
    (void)font->getBase();
    (void)font->getPageFiles();
    // Every character the bytes could name, and pairs of neighbours as a label's kerning walk asks.
    uint32_t prev = 0;
    for (size_t i = 0; i < size && i < 4096; ++i) {
        const uint32_t id = data[i];
        if (const engine::BitmapFontChar* c = font->getChar(id)) {
            (void)c->xAdvance;
        }
        (void)font->getKerning(prev, id);
        prev = id;
    }
    return 0;
}
