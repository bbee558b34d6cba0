// What making a texture from a decoded image costs: premultiplying, converting to the texture's pixel
// format and uploading it, against the least any upload can cost: a plain copy of the same RGBA8888
// pixels and a glTexImage2D of them. Both sides run alternately in the same loop on a 1024x1024 atlas with
// soft edges; `ratio` is ours / plain copy-and-upload, per pixel format.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/egl_context.h"
#include "engine/image.h"
#include "engine/texture.h"

using namespace engine;

namespace {

constexpr int kSide = 1024;

EglHeadlessContext* context() {
    static std::unique_ptr<EglHeadlessContext> c = [] {
        std::unique_ptr<EglHeadlessContext> made = EglHeadlessContext::create(64, 64);
        if (!made->isValid()) std::fprintf(stderr, "texture_bench: %s\n", made->getError().c_str());
        return made;
    }();
    return c->isValid() ? c.get() : nullptr;
}

// Tiles of colour ramps with alpha falling off towards their edges, like a packed sprite atlas.
Image atlasImage() {
    Image img(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            int tx = x % 64, ty = y % 64, tile = (y / 64) * 16 + x / 64;
            uint8_t* p = img.pixel(x, y);
            p[0] = uint8_t((tile * 37 + tx * 3) & 255);
            p[1] = uint8_t((tx * 4 + ty) & 255);
            p[2] = uint8_t((ty * 4 + tile * 11) & 255);
            int edge = std::min(std::min(tx, 63 - tx), std::min(ty, 63 - ty));
            p[3] = uint8_t(std::min(255, edge * 20));
        }
    }
    return img;
}

using Clock = std::chrono::steady_clock;

void BM_TextureFromImageVsPlainUpload(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const PixelFormat format = PixelFormat(state.range(0));
    const Image image = atlasImage();
    std::vector<uint8_t> copy;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            Ptr<Texture> t = make<Texture>();
            t->initWithImage(image, format);
            benchmark::DoNotOptimize(t->getName());
            glFinish();
        }
        auto t1 = Clock::now();
        {
            copy.resize(image.getData().size());
            std::memcpy(copy.data(), image.getData().data(), copy.size());
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, copy.data());
            glFinish();
            glDeleteTextures(1, &name);
        }
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["plain_ms"] = plain / n * 1e3;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
    state.SetLabel(pixelFormatName(format));
}
BENCHMARK(BM_TextureFromImageVsPlainUpload)
    ->Arg(int(PixelFormat::RGBA8888))
    ->Arg(int(PixelFormat::RGBA4444))
    ->Arg(int(PixelFormat::RGB5A1))
    ->Arg(int(PixelFormat::RGB565))
    ->Arg(int(PixelFormat::A8))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The conversion alone, in place on premultiplied pixels, for each format.
void BM_QuantizePixels(benchmark::State& state) {
    const PixelFormat format = PixelFormat(state.range(0));
    const Image image = atlasImage();
    std::vector<uint8_t> px;
    for (auto _ : state) {
        px = image.getData();
        quantizePixels(px, format);
        benchmark::DoNotOptimize(px.data());
    }
    state.SetLabel(pixelFormatName(format));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.getData().size()));
}
BENCHMARK(BM_QuantizePixels)
    ->Arg(int(PixelFormat::RGBA4444))
    ->Arg(int(PixelFormat::RGB5A1))
    ->Arg(int(PixelFormat::RGB565))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
