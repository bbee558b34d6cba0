/*
 * Turns quads, triangles and tessellated shapes into as few OpenGL ES draw calls as changes of
 * texture, blend and shader allow. Between beginFrame and endFrame the draw methods append to one
 * vertex and index list; setBatchState flushes it when the new state differs, and flush uploads
 * and draws it. Shape calls first fill a scratch TriangleList through the shapes functions, then
 * take the same path. Code that changes GL state which pending geometry depends on, such as
 * projection, viewport or stencil, must flush first. Clipping runs as pushStencil, mask drawing,
 * beginStencilContent, content, popStencil.
 */
#include "engine/renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gl_context.h"
#include "engine/gl_program.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

namespace {
// Divisible by both 4 and 3, so a full batch holds 16,383 whole quads or 21,844 separate
// triangles, and the highest index, 65,531, fits uint16_t.
constexpr size_t kMaxBatchVertices = 65532;  // 16-bit indices
// Each level takes one bit of an 8-bit stencil buffer.
constexpr int kMaxStencilDepth = 8;

// Clamping first keeps the cast from wrapping; 0.5 gives 127.5, which rounds to 128.
inline uint8_t toByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

// Alpha is clamped before it scales the channels, so an alpha of 2 counts as 1. Red 0.5 at alpha
// 0.5 becomes 0.25 and is stored as 64, beside an alpha byte of 128.
Color4B premultiply(const Color4F& c) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    return {toByte(c.r * a), toByte(c.g * a), toByte(c.b * a), toByte(a)};
}

// Adding 127 makes the integer division round to nearest: 200 at alpha 128 is 25,600, plus 127 is
// 25,727, and dividing by 255 gives 100. A channel of 255 comes out equal to alpha.
Color4B premultiply(const Color3B& rgb, uint8_t alpha) {
    return {uint8_t((rgb.r * alpha + 127) / 255), uint8_t((rgb.g * alpha + 127) / 255),
            uint8_t((rgb.b * alpha + 127) / 255), alpha};
}

// Holds the GL objects and a record of what is believed to be bound, which lets flush skip
// redundant state calls. The record is right only while nothing else changes those bindings, so
// ensureFrameState discards it when a frame starts.
struct Renderer::Gl {
    GLProgram programs[4];
    GLuint vbo = 0, ibo = 0;
    Ptr<Texture> white;
    // Keeps the batch's texture alive until its vertices are sent, since a caller may drop its own
    // reference right after drawing.
    Ptr<Texture> batchTextureRef;
    float mvp[16] = {};
    // Starts ahead of the per-program versions, so a program gets the matrix on its first use.
    unsigned mvpVersion = 1;
    unsigned programMvpVersion[4] = {};
    GLuint boundProgram = 0, boundTexture = 0;
    BlendFunc boundBlend{0, 0};
    // The initial {0, 0} is itself a valid blend pair, so a separate flag says whether boundBlend
    // can be believed.
    bool blendKnown = false;
};

Renderer::Renderer() : gl_(std::make_unique<Gl>()) {}

Renderer::~Renderer() {
    if (ready_) {
        if (gl_->vbo) glDeleteBuffers(1, &gl_->vbo);
        if (gl_->ibo) glDeleteBuffers(1, &gl_->ibo);
    }
}

// Can be called again: the GL objects are rebuilt, while the design size and a viewport already
// set are kept. A null argument keeps the context given earlier. ready_ is raised only at the very
// end, so an early return leaves GL drawing switched off.
bool Renderer::init(GLContext* context) {
    if (context) context_ = context;
    ready_ = false;
    if (context_ && !context_->isValid()) {
        log("Renderer: no GL context: %s", context_->getError().c_str());
        return false;
    }
    // glGetString returns null when no context is current, which also covers running without a
    // GLContext object.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        log("Renderer: no current GL context");
        return false;
    }
    // The order must match the Shader enum, whose values index programs.
    const char* fragments[4] = {shaders::kTextureColor, shaders::kAlphaColor, shaders::kTextureAlphaTest,
                                shaders::kAlphaAlphaTest};
    gl_ = std::make_unique<Gl>();
    for (int i = 0; i < 4; ++i) {
        std::string err;
        if (!gl_->programs[i].build(shaders::kVertex, fragments[i], &err)) {
            log("Renderer: shader %d does not build: %s", i, err.c_str());
            return false;
        }
    }
    glGenBuffers(1, &gl_->vbo);
    glGenBuffers(1, &gl_->ibo);
    // Untextured drawing uses this single white texel, so it needs no shader of its own and plain
    // shapes batch together.
    uint8_t white[4] = {255, 255, 255, 255};
    gl_->white = make<Texture>();
    gl_->white->initWithData(white, 1, 1, PixelFormat::RGBA8888);
    gl_->white->setKey("<white>");
    verts_.reserve(4096);
    indices_.reserve(6144);
    if (context_ && viewport_[2] == 0) setViewport(0, 0, context_->getWidth(), context_->getHeight());
    // The new Gl starts with a zero matrix, so the projection must be filled in again even though
    // the size is unchanged.
    setDesignSize(designSize_);
    ready_ = true;
    return true;
}

Texture* Renderer::getWhiteTexture() const {
    return gl_->white.get();
}

// Vertices already batched were meant for the old projection, so they go out first. A size of zero
// or less counts as 1 in the matrix to avoid a division by zero, but designSize_ keeps the value
// passed.
void Renderer::setDesignSize(const Size& points) {
    if (inFrame_) flush();
    designSize_ = points;
    float w = points.width > 0 ? points.width : 1, h = points.height > 0 ? points.height : 1;
    // Column-major: x maps to 2x/w - 1 and y to 2y/h - 1. With a width of 1024, x = 0 lands on -1,
    // 512 on 0 and 1024 on 1.
    float m[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    std::memcpy(gl_->mvp, m, sizeof m);
    ++gl_->mvpVersion;
}

// Outside a frame the values are only stored; beginFrame applies them.
void Renderer::setViewport(int x, int y, int width, int height) {
    if (inFrame_) flush();
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = width;
    viewport_[3] = height;
    if (inFrame_ && ready_ && width > 0) glViewport(x, y, width, height);
}

void Renderer::getViewport(int out[4]) const {
    std::copy(viewport_, viewport_ + 4, out);
    // If either dimension is unset, the whole rectangle falls back: origin 0, and the size of the
    // context or, without one, the design size taken as pixels.
    if (out[2] <= 0 || out[3] <= 0) {
        out[0] = out[1] = 0;
        out[2] = context_ ? context_->getWidth() : int(designSize_.width);
        out[3] = context_ ? context_->getHeight() : int(designSize_.height);
    }
}

// A frame still open is finished first, so its batch isn't lost. The batch, clipping and counter
// state is reset even when GL isn't ready, so drawing and counting go on without it.
void Renderer::beginFrame() {
    if (inFrame_) endFrame();
    inFrame_ = true;
    current_ = RenderStats{};
    current_.frames = last_.frames;
    frameStart_ = std::chrono::steady_clock::now();
    verts_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    stencilDepth_ = 0;
    stencilWriting_ = false;
    stencilInverted_.clear();
    if (!ready_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, context_ ? context_->getFramebuffer() : 0);
    int vp[4];
    getViewport(vp);
    ensureFrameState();
    // Clear the whole target (letterbox bars too), then draw only inside the viewport.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, context_ ? context_->getWidth() : vp[2], context_ ? context_->getHeight() : vp[3]);
    glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    glClearStencil(0);
    // glClear obeys the write masks, and clipping leaves the stencil mask at 0 or at a single bit,
    // so both masks are opened before clearing.
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glViewport(vp[0], vp[1], vp[2], vp[3]);
}

void Renderer::ensureFrameState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    // These buffers and vertex arrays are set up once per frame; flush uploads to them and draws
    // from them without binding again.
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ibo);
    glEnableVertexAttribArray(GLProgram::kPosition);
    glEnableVertexAttribArray(GLProgram::kColor);
    glEnableVertexAttribArray(GLProgram::kTexCoord);
    // Other code (the shell, a test baseline) may have touched GL: forget what we think is bound.
    gl_->boundProgram = 0;
    gl_->boundTexture = 0;
    gl_->blendKnown = false;
    for (auto& v : gl_->programMvpVersion)
        v = 0;
}

void Renderer::endFrame() {
    if (!inFrame_) return;
    flush();
    // A pushStencil without its pop would leave later GL work masked or without colour, so the
    // test is switched off and colour writes are restored.
    if (stencilDepth_ != 0) {
        log("Renderer: %d clipping level(s) left open at the end of the frame", stencilDepth_);
        stencilDepth_ = 0;
        stencilInverted_.clear();
        if (ready_) {
            glDisable(GL_STENCIL_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
    }
    inFrame_ = false;
    // The batch is empty after the flush, so the reference can go; batchTexture_ is cleared along
    // with it so that it doesn't dangle.
    gl_->batchTextureRef.reset();
    batchTexture_ = nullptr;
    current_.frameTime =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart_).count();
    current_.frames = last_.frames + 1;
    last_ = current_;
}

// Alpha testing applies only while a mask is drawn with a threshold below 1. At the default of 1
// the ordinary shaders run, and a quad marks the stencil over its whole area.
Renderer::Shader Renderer::shaderFor(Texture* texture) const {
    bool alpha = texture && texture->isAlphaOnly();
    if (stencilWriting_ && stencilAlpha_ < 1.0f) return alpha ? Shader::AlphaTestA8 : Shader::AlphaTest;
    return alpha ? Shader::Alpha : Shader::Texture;
}

// Must run before vertices are appended. A difference in state flushes what is pending, and an
// empty batch then takes on the new state. Before init has made the white texture, a null texture
// stays null and flush drops the vertices.
void Renderer::setBatchState(Texture* texture, BlendFunc blend) {
    if (!texture) texture = gl_->white.get();
    Shader shader = shaderFor(texture);
    if (!verts_.empty() && (texture != batchTexture_ || !(blend == batchBlend_) || shader != batchShader_))
        flush();
    if (verts_.empty()) {
        batchTexture_ = texture;
        gl_->batchTextureRef = texture;
        batchBlend_ = blend;
        batchShader_ = shader;
    }
}

void Renderer::flush() {
    if (verts_.empty()) return;
    if (ready_ && batchTexture_) {
        GLProgram& prog = gl_->programs[int(batchShader_)];
        if (gl_->boundProgram != prog.id()) {
            prog.use();
            gl_->boundProgram = prog.id();
        }
        int pi = int(batchShader_);
        // Uniforms belong to a program, so each one remembers the matrix version it last received
        // and uploads again only when setDesignSize has moved on. The upload goes to the program
        // in use, hence after prog.use().
        if (gl_->programMvpVersion[pi] != gl_->mvpVersion) {
            glUniformMatrix4fv(prog.uMvp, 1, GL_FALSE, gl_->mvp);
            gl_->programMvpVersion[pi] = gl_->mvpVersion;
        }
        // A negative location means the shader has no threshold. The value goes out with each
        // batch because pushStencil can change it.
        if (prog.uAlphaThreshold >= 0) glUniform1f(prog.uAlphaThreshold, stencilAlpha_);
        GLuint tex = batchTexture_->getName();
        if (tex != gl_->boundTexture) {
            glBindTexture(GL_TEXTURE_2D, tex);
            gl_->boundTexture = tex;
        }
        if (!gl_->blendKnown || !(gl_->boundBlend == batchBlend_)) {
            glBlendFunc(batchBlend_.src, batchBlend_.dst);
            gl_->boundBlend = batchBlend_;
            gl_->blendKnown = true;
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(V2F_C4B_T2F)), verts_.data(),
                     GL_STREAM_DRAW);
        // The last argument is an offset into the bound vertex buffer, not an address. The colour
        // bytes are normalised, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(GLProgram::kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, pos)));
        glVertexAttribPointer(GLProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, color)));
        glVertexAttribPointer(GLProgram::kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                              reinterpret_cast<void*>(offsetof(V2F_C4B_T2F, u)));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    // Counted even when GL isn't ready, so the stats show batches submitted, not GL calls made.
    current_.drawCalls++;
    current_.vertices += unsigned(verts_.size());
    verts_.clear();
    indices_.clear();
}

void Renderer::drawQuad(Texture* texture, const Quad& q, BlendFunc blend) {
    drawQuads(texture, &q, 1, blend);
}

void Renderer::drawQuads(Texture* texture, const Quad* quads, size_t count, BlendFunc blend) {
    if (!inFrame_ || count == 0) return;
    setBatchState(texture, blend);
    for (size_t i = 0; i < count; ++i) {
        // A full batch is sent in the middle of the list. The texture pointer outlives the flush
        // because batchTextureRef still holds it.
        if (verts_.size() + 4 > kMaxBatchVertices) {
            Texture* t = batchTexture_;
            flush();
            setBatchState(t, blend);
        }
        uint16_t base = uint16_t(verts_.size());
        const Quad& q = quads[i];
        verts_.push_back(q.tl);
        verts_.push_back(q.bl);
        verts_.push_back(q.tr);
        verts_.push_back(q.br);
        // Two triangles share the diagonal from bottom-left to top-right. With 8 vertices pending,
        // the indices are 8, 9, 10, 11, 10, 9.
        const uint16_t idx[6] = {base,
                                 uint16_t(base + 1),
                                 uint16_t(base + 2),
                                 uint16_t(base + 3),
                                 uint16_t(base + 2),
                                 uint16_t(base + 1)};
        indices_.insert(indices_.end(), idx, idx + 6);
    }
}

void Renderer::drawTriangles(Texture* texture, const V2F_C4B_T2F* verts, size_t vertexCount,
                             const uint16_t* indices, size_t indexCount, BlendFunc blend) {
    // A mesh larger than one batch is dropped whole, since its indices may refer to vertices
    // anywhere in it. Empty lists also end here, so a shape that produced nothing doesn't disturb
    // the batch.
    if (!inFrame_ || vertexCount == 0 || indexCount == 0 || vertexCount > kMaxBatchVertices) return;
    setBatchState(texture, blend);
    if (verts_.size() + vertexCount > kMaxBatchVertices) {
        Texture* t = batchTexture_;
        flush();
        setBatchState(t, blend);
    }
    uint16_t base = uint16_t(verts_.size());
    verts_.insert(verts_.end(), verts, verts + vertexCount);
    for (size_t i = 0; i < indexCount; ++i) {
        uint16_t k = indices[i];
        if (k >= vertexCount) k = 0;  // a bad index draws a degenerate triangle, not garbage
        indices_.push_back(uint16_t(base + k));
    }
}

void Renderer::drawTriangles(Texture* texture, const V2F_C4B_T2F* verts, size_t vertexCount,
                             BlendFunc blend) {
    // One or two leftover vertices are ignored: 8 vertices draw two triangles.
    size_t n = vertexCount - vertexCount % 3;
    // Long lists go in chunks that fit a batch.
    for (size_t start = 0; start < n;) {
        // Chunks are multiples of three, so no triangle is split. For 70,000 vertices n is 69,999,
        // sent as 65,532 and then 4,467.
        size_t chunk = std::min(n - start, size_t(65532 / 3 * 3));
        std::vector<uint16_t> idx(chunk);
        for (size_t i = 0; i < chunk; ++i)
            idx[i] = uint16_t(i);
        drawTriangles(texture, verts + start, chunk, idx.data(), chunk, blend);
        start += chunk;
    }
}

void Renderer::drawSolidRect(const AffineTransform& t, const Rect& r, const Color4F& color) {
    Color4B c = premultiply(color);
    Quad q;
    // Corners are transformed one by one, so rotation and skew carry over. They share one texture
    // coordinate, the middle of the white texel.
    q.tl = {t.apply({r.minX(), r.maxY()}), c, 0.5f, 0.5f};
    q.bl = {t.apply({r.minX(), r.minY()}), c, 0.5f, 0.5f};
    q.tr = {t.apply({r.maxX(), r.maxY()}), c, 0.5f, 0.5f};
    q.br = {t.apply({r.maxX(), r.minY()}), c, 0.5f, 0.5f};
    drawQuad(nullptr, q);
}

// --- shapes ---

void TriangleList::append(const TriangleList& o) {
    if (verts.size() + o.verts.size() > 65532) return;
    // Copied indices count from the start of the other list, so they shift by the vertices already
    // here: with 4 present, index 2 becomes 6.
    uint16_t base = uint16_t(verts.size());
    verts.insert(verts.end(), o.verts.begin(), o.verts.end());
    for (uint16_t i : o.indices)
        indices.push_back(uint16_t(base + i));
}

namespace {
// Ear clipping of a simple polygon; returns triangle indices. Falls back to a fan for degenerate input.
std::vector<uint16_t> triangulate(const Vec2* p, size_t n) {
    std::vector<uint16_t> out;
    if (n < 3) return out;
    // Sums to twice the signed area. Its sign gives the winding, positive for counter-clockwise,
    // which isConvex needs to tell an outward corner from an inward one.
    double area = 0;
    for (size_t i = 0; i < n; ++i)
        area += double(p[i].cross(p[(i + 1) % n]));
    bool ccw = area > 0;
    std::vector<uint16_t> idx(n);
    for (size_t i = 0; i < n; ++i)
        idx[i] = uint16_t(i);
    // The comparison is strict, so a corner on a straight line or beside a repeated point is not
    // taken as an ear.
    auto isConvex = [&](Vec2 a, Vec2 b, Vec2 c) {
        float cr = (b - a).cross(c - b);
        return ccw ? cr > 0 : cr < 0;
    };
    // A point on the triangle's edge counts as inside, because a zero agrees with either sign.
    // Such a point keeps the ear from being cut.
    auto inside = [&](Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
        float d1 = (b - a).cross(q - a), d2 = (c - b).cross(q - b), d3 = (a - c).cross(q - c);
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        return !(neg && pos);
    };
    size_t guard = 0;
    // A pass cuts one ear and starts over, or gives up when it finds none, so n corners need at
    // most n - 3 cuts and guard is a mere backstop.
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            size_t ip = (i + idx.size() - 1) % idx.size(), in = (i + 1) % idx.size();
            Vec2 a = p[idx[ip]], b = p[idx[i]], c = p[idx[in]];
            if (!isConvex(a, b, c)) continue;
            bool ear = true;
            for (size_t j = 0; j < idx.size() && ear; ++j) {
                if (j == ip || j == i || j == in) continue;
                if (inside(p[idx[j]], a, b, c)) ear = false;
            }
            if (!ear) continue;
            // The corner goes out with its two neighbours, leaving a polygon with one corner
            // fewer. Five corners give two ears, and the last three form the third triangle.
            out.insert(out.end(), {idx[ip], idx[i], idx[in]});
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (idx.size() == 3) {
        out.insert(out.end(), {idx[0], idx[1], idx[2]});
    } else if (idx.size() > 3) {
        for (size_t i = 1; i + 1 < idx.size(); ++i)
            out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    }
    return out;
}
}  // namespace

namespace shapes {

namespace {
// Matches kMaxBatchVertices, because drawTriangles refuses a list that doesn't fit one batch.
inline bool room(const TriangleList& out, size_t more) {
    return out.verts.size() + more <= 65532;
}
}  // namespace

void segment(TriangleList& out, const AffineTransform& t, Vec2 a, Vec2 b, float width, Color4B c) {
    Vec2 d = b - a;
    float len = d.length();
    // A zero length has no direction and would divide by zero below.
    if (len <= 0 || width <= 0 || !room(out, 4)) return;
    // The perpendicular is as long as d, so dividing by len scales it to half the width. From (0,
    // 0) to (10, 0) with width 4, n is (0, 2) and the corners lie at y = 2 and y = -2. The ends
    // are cut square at a and b.
    Vec2 n = Vec2(-d.y, d.x) * (width * 0.5f / len);
    uint16_t base = uint16_t(out.verts.size());
    out.verts.push_back({t.apply(a + n), c, 0.5f, 0.5f});
    out.verts.push_back({t.apply(a - n), c, 0.5f, 0.5f});
    out.verts.push_back({t.apply(b + n), c, 0.5f, 0.5f});
    out.verts.push_back({t.apply(b - n), c, 0.5f, 0.5f});
    out.indices.insert(out.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3),
                                           uint16_t(base + 2), uint16_t(base + 1)});
}

void dashedLine(TriangleList& out, const AffineTransform& t, Vec2 a, Vec2 b, float dashLength, float width,
                Color4B c) {
    float len = a.distance(b);
    if (len <= 0) return;
    // Without a usable dash length the line is drawn solid.
    if (dashLength <= 0) return segment(out, t, a, b, width, c);
    Vec2 dir = (b - a) / len;
    // A dash and a gap of the same length, starting with a dash; at most 10,000 dashes per line.
    int dashes = int(std::min(std::ceil(len / (2 * dashLength)), 10000.0f));
    for (int i = 0; i < dashes; ++i) {
        float s = float(i) * 2 * dashLength;
        // The last dash stops at the end of the line. With len 22 and dashLength 5, ceil(22 / 10)
        // gives three dashes: 0 to 5, 10 to 15, and 20 to 22.
        float e = std::min(s + dashLength, len);
        segment(out, t, a + dir * s, a + dir * e, width, c);
    }
}

void dot(TriangleList& out, const AffineTransform& t, Vec2 center, float radius, Color4B c) {
    if (radius <= 0) return;
    // Radius 10 gives 20 segments, and a tiny dot still gets 8. The radius is taken before the
    // transform, so scaling doesn't change the count.
    int segments = std::clamp(int(radius * 2), 8, 48);
    if (!room(out, size_t(segments) + 1)) return;
    uint16_t base = uint16_t(out.verts.size());
    out.verts.push_back({t.apply(center), c, 0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        out.verts.push_back({t.apply(center + Vec2(std::cos(a), std::sin(a)) * radius), c, 0.5f, 0.5f});
        // The modulo closes the fan: with 20 segments the last triangle joins rim vertex 20 to rim
        // vertex 1.
        out.indices.insert(out.indices.end(),
                           {base, uint16_t(base + i + 1), uint16_t(base + (i + 1) % segments + 1)});
    }
}

void polyline(TriangleList& out, const AffineTransform& t, const Vec2* points, size_t count, float width,
              Color4B c, bool closed) {
    if (!points || count < 2 || width <= 0) return;
    // A closed line has one edge more, and the modulo below leads it from the last point back to
    // the first.
    size_t edges = closed ? count : count - 1;
    for (size_t i = 0; i < edges; ++i)
        segment(out, t, points[i], points[(i + 1) % count], width, c);
    // Round joints so thick outlines have no notches at the corners.
    if (width > 2) {
        // The two ends of an open line are not joints, so only its inner points get a dot.
        for (size_t i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i)
            dot(out, t, points[i], width / 2, c);
    }
}

void polygon(TriangleList& out, const AffineTransform& t, const Vec2* points, size_t count, Color4B fill,
             float borderWidth, Color4B border) {
    // The cap bounds ear clipping, whose cost can grow with the cube of the point count.
    if (!points || count == 0 || count > 4096) return;
    // A transparent fill or fewer than three points skips only the fill. It goes in before the
    // outline, so the border's triangles are drawn over it.
    if (fill.a > 0 && count >= 3 && room(out, count)) {
        std::vector<uint16_t> idx = triangulate(points, count);
        uint16_t base = uint16_t(out.verts.size());
        for (size_t i = 0; i < count; ++i)
            out.verts.push_back({t.apply(points[i]), fill, 0.5f, 0.5f});
        for (uint16_t i : idx)
            out.indices.push_back(uint16_t(base + i));
    }
    if (borderWidth > 0 && border.a > 0) polyline(out, t, points, count, borderWidth, border, true);
}

void circle(TriangleList& out, const AffineTransform& t, Vec2 center, float radius, int segments,
            Color4B fill, float borderWidth, Color4B border) {
    if (radius <= 0) return;
    // Three is the fewest that enclose an area. Points start on the right and run
    // counter-clockwise, so 4 segments make a diamond, not an upright square.
    segments = std::clamp(segments, 3, 360);
    std::vector<Vec2> pts(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        pts[size_t(i)] = center + Vec2(std::cos(a), std::sin(a)) * radius;
    }
    polygon(out, t, pts.data(), pts.size(), fill, borderWidth, border);
}

}  // namespace shapes

void Renderer::drawTriangleList(Texture* texture, const TriangleList& list, BlendFunc blend) {
    drawTriangles(texture, list.verts.data(), list.verts.size(), list.indices.data(), list.indices.size(),
                  blend);
}

void Renderer::drawSegment(const AffineTransform& t, Vec2 a, Vec2 b, float width, const Color4F& color) {
    // The shape methods share this list to reuse its memory, so it must be emptied first or the
    // previous shape would be drawn again.
    scratch_.clear();
    shapes::segment(scratch_, t, a, b, width, premultiply(color));
    drawTriangleList(nullptr, scratch_);
}

void Renderer::drawDashedLine(const AffineTransform& t, Vec2 a, Vec2 b, float dashLength, float width,
                              const Color4F& color) {
    scratch_.clear();
    shapes::dashedLine(scratch_, t, a, b, dashLength, width, premultiply(color));
    drawTriangleList(nullptr, scratch_);
}

void Renderer::drawPolygon(const AffineTransform& t, const Vec2* points, size_t count, const Color4F& fill,
                           float borderWidth, const Color4F& border, bool closed) {
    scratch_.clear();
    // An open polygon ignores its fill and draws only the border line.
    if (closed)
        shapes::polygon(scratch_, t, points, count, premultiply(fill), borderWidth, premultiply(border));
    else
        shapes::polyline(scratch_, t, points, count, borderWidth, premultiply(border), false);
    drawTriangleList(nullptr, scratch_);
}

void Renderer::drawPolyline(const AffineTransform& t, const Vec2* points, size_t count, float width,
                            const Color4F& color, bool closed) {
    scratch_.clear();
    shapes::polyline(scratch_, t, points, count, width, premultiply(color), closed);
    drawTriangleList(nullptr, scratch_);
}

void Renderer::drawCircle(const AffineTransform& t, Vec2 center, float radius, int segments,
                          const Color4F& fill, float borderWidth, const Color4F& border) {
    scratch_.clear();
    shapes::circle(scratch_, t, center, radius, segments, premultiply(fill), borderWidth,
                   premultiply(border));
    drawTriangleList(nullptr, scratch_);
}

void Renderer::drawDot(const AffineTransform& t, Vec2 center, float radius, const Color4F& color) {
    scratch_.clear();
    shapes::dot(scratch_, t, center, radius, premultiply(color));
    drawTriangleList(nullptr, scratch_);
}

// --- stencil ---

void Renderer::pushStencil(bool inverted, float alphaThreshold) {
    // Pending geometry belongs to the state outside this level and must be drawn before the
    // stencil settings change.
    flush();
    // Levels beyond the limit are counted too, so that each popStencil still matches its push.
    ++stencilDepth_;
    stencilInverted_.push_back(inverted);
    if (stencilDepth_ > kMaxStencilDepth) {
        if (stencilDepth_ == kMaxStencilDepth + 1)
            log("Renderer: clipping nested deeper than %d levels", kMaxStencilDepth);
        // Draw the stencil nowhere: colour off, stencil untouched.
        stencilWriting_ = true;
        if (ready_) {
            glEnable(GL_STENCIL_TEST);
            glStencilMask(0);
            glStencilFunc(GL_NEVER, 0, 0);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        }
        return;
    }
    stencilWriting_ = true;
    stencilAlpha_ = alphaThreshold;
    if (!ready_) return;
    // Level 3 gets the value 4. The write mask confines both the clear and the marking to this
    // bit, so the marks of outer levels survive.
    GLuint bit = 1u << (stencilDepth_ - 1);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(bit);
    // Start this level's bit at "outside": unmarked for normal clipping, marked for inverted.
    glClearStencil(inverted ? 0xff : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // GL_NEVER rejects the fragments, and GL_REPLACE on that failure writes the reference value:
    // drawing sets the bit to 1, or to 0 when inverted. Outer levels aren't tested here; the
    // content test checks them.
    glStencilFunc(GL_NEVER, inverted ? 0 : GLint(bit), bit);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void Renderer::applyStencilContentState() {
    if (!ready_) return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (stencilDepth_ <= 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // At depth 3 the mask is 7, and a pixel passes only with all three bits set. Inverted levels
    // need no special case, as their bit stays set where the mask shape wasn't drawn. Past the
    // limit, the first eight levels go on clipping.
    int depth = std::min(stencilDepth_, kMaxStencilDepth);
    GLuint mask = (1u << depth) - 1;
    glEnable(GL_STENCIL_TEST);
    // Content must not alter the marks it is tested against.
    glStencilMask(0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_EQUAL, GLint(mask), mask);
}

void Renderer::beginStencilContent() {
    if (stencilDepth_ <= 0) return;
    // The mask shapes have to reach GL while marking is still on, and before stencilWriting_ and
    // the threshold change.
    flush();
    stencilWriting_ = false;
    stencilAlpha_ = 1.0f;
    applyStencilContentState();
}

void Renderer::popStencil() {
    if (stencilDepth_ <= 0) return;
    flush();
    // The closed level's bit stays in the buffer, but the smaller mask no longer looks at it, and
    // the next push to this depth clears it.
    --stencilDepth_;
    stencilInverted_.pop_back();
    stencilWriting_ = false;
    stencilAlpha_ = 1.0f;
    applyStencilContentState();
}

// --- read back ---

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    // Set first, so that a failed read reports a size of 0 by 0.
    width = height = 0;
    if (!ready_) return false;
    // Lets a read in mid-frame include what has been drawn so far.
    flush();
    int vp[4];
    getViewport(vp);
    if (vp[2] <= 0 || vp[3] <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, context_ ? context_->getFramebuffer() : 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Straight into the caller's buffer (its capacity is reused frame to frame), then flipped in place:
    // GL rows start at the bottom, images at the top.
    size_t row = size_t(vp[2]) * 4;
    rgba.resize(row * size_t(vp[3]));
    while (glGetError() != GL_NO_ERROR) {
    }  // only this read's error counts
    glReadPixels(vp[0], vp[1], vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        rgba.clear();
        return false;
    }
    uint8_t tmp[4096];
    // Each row in the upper half swaps with its mirror, and the middle row of an odd height stays
    // put. A row of 1280 pixels is 5120 bytes and moves as 4096, then 1024.
    for (int y = 0; y < vp[3] / 2; ++y) {
        uint8_t* top = &rgba[size_t(y) * row];
        uint8_t* bottom = &rgba[size_t(vp[3] - 1 - y) * row];
        for (size_t off = 0; off < row; off += sizeof tmp) {
            size_t n = std::min(sizeof tmp, row - off);
            std::memcpy(tmp, top + off, n);
            std::memcpy(top + off, bottom + off, n);
            std::memcpy(bottom + off, tmp, n);
        }
    }
    width = vp[2];
    height = vp[3];
    return true;
}

bool Renderer::screenshot(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        log("Renderer: screenshot %s failed: nothing to read", path.c_str());
        return false;
    }
    Image img;
    img.initWithRgba(w, h, px.data());
    return img.savePng(path);
}

}  // namespace engine
