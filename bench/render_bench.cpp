// What the renderer costs on top of GL. 300 rotated 64x64 sprites from one atlas at 1024x576 with a full
// read-back, against a bare GL baseline that draws the same quads in one call from a prebuilt vertex
// buffer with the same shader; both run alternately in the same loop, and `ratio` (ours / baseline) must
// stay under 1.3. `submit_ratio` compares the CPU time until the GL calls are made (tree walk, batching and
// submission against the bare calls), apart from the rasterising and read-back both sides share. Also 1,000
// sprites from four atlases interleaved by z-order (the batching worst case) and the same sprites grouped by
// atlas.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/egl_context.h"
#include "engine/gl_program.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

using namespace engine;

namespace {

// Draws one field of scattered sprites through the engine's renderer and, for comparison, through
// a plain GL path. spriteField builds the node tree, and Baseline::build bakes the transformed
// quads of that tree into static buffers before timing starts. Both paths draw within the one
// context held by gl() and end with a read-back of the full frame. That context has to exist
// before any texture or buffer is made, so each benchmark checks gl().ok first and skips itself if
// it is false.
constexpr int kW = 1024, kH = 576;

// Member order matters: the context is created before the renderer and, since members are
// destroyed in reverse, outlives it. If the context is invalid, ok stays false and the renderer is
// not initialised.
struct Gl {
    std::unique_ptr<EglHeadlessContext> context = EglHeadlessContext::create(kW, kH);
    Renderer renderer;
    bool ok = false;
    Gl() {
        if (!context->isValid()) {
            std::fprintf(stderr, "render_bench: %s\n", context->getError().c_str());
            return;
        }
        ok = renderer.init(context.get());
        renderer.setDesignSize(Size(kW, kH));
    }
};

Gl& gl() {
    // Built on first use and then shared by the benchmarks, so the context is set up once.
    static Gl g;
    return g;
}

// A 512x512 atlas of 64 tiles of 64x64 with soft edges, tinted per atlas.
Ptr<Texture> makeAtlas(int seed) {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            // tx and ty are the position inside the tile, and tile counts row by row: pixel (70,
            // 130) gives tx = 6, ty = 2 and tile = 2 * 8 + 1 = 17.
            int tx = x % 64, ty = y % 64, tile = (y / 64) * 8 + x / 64;
            uint8_t* p = img.pixel(x, y);
            p[0] = uint8_t((tile * 37 + seed * 60) & 255);
            p[1] = uint8_t((tx * 4 + seed * 90) & 255);
            p[2] = uint8_t((ty * 4 + tile * 11) & 255);
            // Distance to the nearest tile border. Alpha starts at 64 on the border, rises by 24
            // per pixel and is capped at 255 from distance 8 inwards, so the sprites need real
            // blending.
            int edge = std::min(std::min(tx, 63 - tx), std::min(ty, 63 - ty));
            p[3] = uint8_t(std::min(255, 64 + edge * 24));
        }
    }
    Ptr<Texture> t = make<Texture>();
    t->initWithImage(img, PixelFormat::RGBA8888);
    return t;
}

Ptr<SpriteFrame> tileFrame(const Ptr<Texture>& atlas, int tile) {
    // Inverse of the numbering in makeAtlas: tile 17 starts at x = 64, y = 128. The tile must lie
    // in 0 to 63 to stay inside the atlas.
    return SpriteFrame::create(atlas, Rect(float(tile % 8 * 64), float(tile / 8 * 64), 64, 64));
}

// Deterministic scatter.
struct Lcg {
    unsigned s;
    float next() {
        // Unsigned arithmetic wraps, which is well defined. Dropping the low 8 bits leaves 24,
        // which a float holds exactly, so the result is at least 0 and stays below 1.
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
};

Ptr<Node> spriteField(const std::vector<Ptr<Texture>>& atlases, int count, bool interleave) {
    Ptr<Node> root = make<Node>();
    // The fixed seed gives both layouts the same positions and rotations, so they differ only in
    // which atlas each sprite uses.
    Lcg rng{12345};
    for (int i = 0; i < count; ++i) {
        // With four atlases and 1000 sprites, interleaving yields 0, 1, 2, 3, 0 and so on, while
        // grouping gives sprites 0 to 249 atlas 0 and sprite 250 atlas 1.
        int a = interleave ? i % int(atlases.size()) : i * int(atlases.size()) / count;
        Ptr<Sprite> s = Sprite::createWithSpriteFrame(tileFrame(atlases[size_t(a)], i % 64));
        s->setPosition(rng.next() * kW, rng.next() * kH);
        s->setRotation(rng.next() * 360);
        // Using i as the z-order makes the drawing order equal the creation order, which the atlas
        // pattern relies on.
        root->addChild(s, i);
    }
    return root;
}

void readBack(std::vector<uint8_t>& px) {
    int w, h;
    // Reading pixels makes GL finish the drawing first, so the measured time includes rasterising
    // and not just submitting commands.
    gl().renderer.readPixels(px, w, h);
}

// The same quads as the sprites, drawn with raw GL from a static buffer.
using Clock = std::chrono::steady_clock;

struct Baseline {
    Clock::time_point submitted;  // when the last frame's GL calls were all made, before the read-back
    GLProgram program;
    GLuint vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // Not owned: the caller's atlas must outlive this object.
    Texture* texture = nullptr;

    bool build(Node& root, Texture* tex) {
        std::string err;
        if (!program.build(shaders::kVertex, shaders::kTextureColor, &err)) return false;
        texture = tex;
        std::vector<V2F_C4B_T2F> verts;
        std::vector<uint16_t> idx;
        for (const Ptr<Node>& child : root.getChildren()) {
            // The cast is unchecked, so every child of root must be a Sprite, as spriteField
            // guarantees.
            auto* s = static_cast<Sprite*>(child.get());
            Quad q = s->localQuad();
            AffineTransform t = s->nodeToParentTransform();
            // Indices are 16 bits wide, which limits this to 65536 vertices or 16384 quads; 300
            // sprites use 1200 vertices.
            uint16_t base = uint16_t(verts.size());
            for (V2F_C4B_T2F v : {q.tl, q.bl, q.tr, q.br}) {
                v.pos = t.apply(v.pos);
                verts.push_back(v);
            }
            // Corners are stored as tl, bl, tr, br, so the second sprite has base 4 and the
            // triangles 4, 5, 6 and 7, 6, 5. Both wind the same way and share the bl-tr diagonal.
            idx.insert(idx.end(), {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3),
                                   uint16_t(base + 2), uint16_t(base + 1)});
        }
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V2F_C4B_T2F)), verts.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        indexCount = GLsizei(idx.size());
        return true;
    }

    void frame(std::vector<uint8_t>& px) {
        glBindFramebuffer(GL_FRAMEBUFFER, gl().context->getFramebuffer());
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program.use();
        float m[16] = {2.0f / kW, 0, 0, 0, 0, 2.0f / kH, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(program.uMvp, 1, GL_FALSE, m);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glVertexAttribPointer(GLProgram::kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F), nullptr);
        glVertexAttribPointer(GLProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<void*>(8));
        glVertexAttribPointer(GLProgram::kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(GLProgram::kPosition);
        glEnableVertexAttribArray(GLProgram::kColor);
        glEnableVertexAttribArray(GLProgram::kTexCoord);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        submitted = Clock::now();
        px.resize(size_t(kW) * kH * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
};

void BM_Sprites300VsBareGL(benchmark::State& state) {
    if (!gl().ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::vector<Ptr<Texture>> atlas = {makeAtlas(0)};
    Ptr<Node> root = spriteField(atlas, 300, true);
    Baseline base;
    if (!base.build(*root, atlas[0])) {
        state.SkipWithError("baseline shader");
        return;
    }
    std::vector<uint8_t> px;
    double ours = 0, bare = 0, oursSubmit = 0, bareSubmit = 0;
    unsigned calls = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        gl().renderer.beginFrame();
        root->visit(gl().renderer, AffineTransform::identity());
        gl().renderer.endFrame();
        auto submitted = Clock::now();
        readBack(px);
        auto t1 = Clock::now();
        base.frame(px);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        oursSubmit += std::chrono::duration<double>(submitted - t0).count();
        bareSubmit += std::chrono::duration<double>(base.submitted - t1).count();
        calls = gl().renderer.getStats().drawCalls;
        benchmark::DoNotOptimize(px.data());
    }
    double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["bare_ms"] = bare / n * 1e3;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    // The CPU side alone: from the frame's start until every GL call is made, before the rasteriser's
    // work and the read-back, which both sides share.
    state.counters["submit_ms"] = oursSubmit / n * 1e3;
    state.counters["bare_submit_ms"] = bareSubmit / n * 1e3;
    state.counters["submit_ratio"] = bareSubmit > 0 ? oursSubmit / bareSubmit : 0;
    state.counters["draw_calls"] = calls;
}
BENCHMARK(BM_Sprites300VsBareGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Sprites1000FourAtlases(benchmark::State& state) {
    if (!gl().ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    bool interleave = state.range(0) != 0;
    std::vector<Ptr<Texture>> atlases = {makeAtlas(0), makeAtlas(1), makeAtlas(2), makeAtlas(3)};
    Ptr<Node> root = spriteField(atlases, 1000, interleave);
    std::vector<uint8_t> px;
    double frameCpu = 0;
    for (auto _ : state) {
        gl().renderer.beginFrame();
        root->visit(gl().renderer, AffineTransform::identity());
        gl().renderer.endFrame();
        // Added before this round's readBack, so submit_ms leaves that read-back out, although the
        // benchmark's own time includes it.
        frameCpu += gl().renderer.getStats().frameTime;
        readBack(px);
        benchmark::DoNotOptimize(px.data());
    }
    // Read after the loop, so these counts describe the last frame and are not sums.
    state.counters["draw_calls"] = gl().renderer.getStats().drawCalls;
    state.counters["vertices"] = gl().renderer.getStats().vertices;
    state.counters["submit_ms"] = frameCpu / double(state.iterations()) * 1e3;
    state.SetLabel(interleave ? "interleaved by z" : "grouped by atlas");
}
// Argument 1 selects the interleaved layout and 0 the grouped one.
BENCHMARK(BM_Sprites1000FourAtlases)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
