#pragma once
// The one OpenGL ES 2 renderer. Nodes hand it geometry in design points (world coordinates, y up);
// it batches everything that shares texture, blend mode and shader into one draw call, and keeps the
// frame's counts. Colours given as Color4F are straight alpha: the renderer premultiplies them. Vertex
// colours (V2F_C4B_T2F) are already premultiplied, like every texture (premultiplied on load).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class GLContext;
class Texture;
class GLProgram;

// GL blend factors by value (GL_ZERO, GL_ONE, GL_SRC_ALPHA, ...), so headers need no GL include.
struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc&) const = default;

    static constexpr BlendFunc premultiplied() { return {1, 0x0303}; }
    // For vertex colours or textures that were not premultiplied.
    static constexpr BlendFunc straightAlpha() { return {0x0302, 0x0303}; }
    static constexpr BlendFunc additive() { return {0x0302, 1}; }
    static constexpr BlendFunc disabled() { return {1, 0}; }
};

// One vertex: position in points, premultiplied colour, texture coordinates.
struct V2F_C4B_T2F {
    Vec2 pos;
    Color4B color;
    float u = 0, v = 0;
};
static_assert(sizeof(V2F_C4B_T2F) == 20);

// The four corners of a textured quad: top-left, bottom-left, top-right, bottom-right.
struct Quad {
    V2F_C4B_T2F tl, bl, tr, br;
};

// Triangles with 16-bit indices, as shapes are tessellated into (DrawNode keeps one per node).
struct TriangleList {
    std::vector<V2F_C4B_T2F> verts;
    std::vector<uint16_t> indices;
    void clear() {
        verts.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
    // Dropped whole when the result would not fit 16-bit indices.
    void append(const TriangleList& other);
};

// Shape tessellation (points through t, colours premultiplied), shared by the renderer and DrawNode.
// Widths are full widths in the points' own space. Polygons may be concave (ear clipping) and of either
// winding. Output that would pass 65,532 vertices is dropped.
namespace shapes {
void segment(TriangleList& out, const AffineTransform& t, Vec2 a, Vec2 b, float width, Color4B color);
void dashedLine(TriangleList& out, const AffineTransform& t, Vec2 a, Vec2 b, float dashLength, float width,
                Color4B color);
void dot(TriangleList& out, const AffineTransform& t, Vec2 center, float radius, Color4B color);
void polyline(TriangleList& out, const AffineTransform& t, const Vec2* points, size_t count, float width,
              Color4B color, bool closed);
void polygon(TriangleList& out, const AffineTransform& t, const Vec2* points, size_t count, Color4B fill,
             float borderWidth, Color4B border);
void circle(TriangleList& out, const AffineTransform& t, Vec2 center, float radius, int segments,
            Color4B fill, float borderWidth, Color4B border);
}  // namespace shapes

struct RenderStats {
    unsigned drawCalls = 0;
    unsigned vertices = 0;
    unsigned frames = 0;   // frames finished since the renderer was made
    double frameTime = 0;  // seconds of CPU time between beginFrame and endFrame
};

// Premultiplies a straight-alpha colour into vertex form.
Color4B premultiply(const Color4F& c);
Color4B premultiply(const Color3B& rgb, uint8_t alpha);

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders on the current context. False (and logged) when GL is unusable; every
    // drawing call is then a no-op, so a frame never stops.
    bool init(GLContext* context = nullptr);
    bool isReady() const { return ready_; }
    // Not owned. Frames go to its framebuffer; may be null (the currently bound framebuffer 0).
    void setContext(GLContext* context) { context_ = context; }
    GLContext* getContext() const { return context_; }

    // --- view ---
    // The design area in points that the projection maps onto the viewport (y up).
    void setDesignSize(const Size& points);
    const Size& getDesignSize() const { return designSize_; }
    // Viewport in framebuffer pixels (letterboxing is the caller's choice). Width 0 = whole framebuffer.
    void setViewport(int x, int y, int width, int height);
    void getViewport(int out[4]) const;
    void setClearColor(const Color4F& c) { clearColor_ = c; }

    // --- frame ---
    // Binds the target, sets the viewport, clears colour and stencil, starts the counters.
    void beginFrame();
    // Sends what is batched, stops the counters; the stats of this frame become readable.
    void endFrame();
    bool inFrame() const { return inFrame_; }
    // Counts of the last finished frame (during a frame: the running counts).
    const RenderStats& getStats() const { return inFrame_ ? current_ : last_; }
    // Sends the pending batch now.
    void flush();

    // --- drawing (world coordinates, points) ---
    // A textured quad; vertex colours premultiplied. A null texture draws the colour alone.
    void drawQuad(Texture* texture, const Quad& quad, BlendFunc blend = BlendFunc::premultiplied());
    void drawQuads(Texture* texture, const Quad* quads, size_t count,
                   BlendFunc blend = BlendFunc::premultiplied());
    // An indexed triangle list (indices into verts), e.g. a filled polygon or a radial progress.
    void drawTriangles(Texture* texture, const V2F_C4B_T2F* verts, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount,
                       BlendFunc blend = BlendFunc::premultiplied());
    // A plain triangle list (every three vertices one triangle).
    void drawTriangles(Texture* texture, const V2F_C4B_T2F* verts, size_t vertexCount,
                       BlendFunc blend = BlendFunc::premultiplied());
    void drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4F& color);
    void drawTriangleList(Texture* texture, const TriangleList& list,
                          BlendFunc blend = BlendFunc::premultiplied());

    // Shapes for draw hooks (custom nodes' draw()) and DrawNode; points are in the node's space,
    // widths are in points measured in the node's space as well. Colours straight alpha.
    void drawSegment(const AffineTransform& t, Vec2 a, Vec2 b, float width, const Color4F& color);
    void drawLine(const AffineTransform& t, Vec2 a, Vec2 b, const Color4F& color) {
        drawSegment(t, a, b, 1, color);
    }
    // Dashes of dashLength, gaps of the same length, starting with a dash at a.
    void drawDashedLine(const AffineTransform& t, Vec2 a, Vec2 b, float dashLength, float width,
                        const Color4F& color);
    // Filled (fill.a > 0) and outlined (borderWidth > 0) polygon; any simple polygon, convex or not
    // (filled by ear clipping), in either winding.
    void drawPolygon(const AffineTransform& t, const Vec2* points, size_t count, const Color4F& fill,
                     float borderWidth, const Color4F& border, bool closed = true);
    void drawPolyline(const AffineTransform& t, const Vec2* points, size_t count, float width,
                      const Color4F& color, bool closed);
    void drawCircle(const AffineTransform& t, Vec2 center, float radius, int segments, const Color4F& fill,
                    float borderWidth, const Color4F& border);
    void drawDot(const AffineTransform& t, Vec2 center, float radius, const Color4F& color);

    // --- stencil (ClippingNode) ---
    // Starts a clipping level: what is drawn until beginStencilContent() only marks the stencil.
    // alphaThreshold < 1 drops stencil texels whose alpha is not above it. Up to 8 nested levels; deeper
    // ones are logged and clip nothing.
    void pushStencil(bool inverted, float alphaThreshold = 1.0f);
    // From here, drawing is limited to the marked (or, inverted, the unmarked) area of every open level.
    void beginStencilContent();
    void popStencil();
    int getStencilDepth() const { return stencilDepth_; }
    // True between pushStencil and beginStencilContent (what is drawn only marks the stencil).
    bool isWritingStencil() const { return stencilWriting_; }

    // --- read back ---
    // The viewport's pixels as top-row-first RGBA8888 (what the frame looks like; alpha as stored).
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Writes the viewport's pixels (the design-resolution frame) to a PNG file.
    bool screenshot(const std::string& path);

    // White 1x1 texture used for untextured drawing.
    Texture* getWhiteTexture() const;

  private:
    enum class Shader { Texture, Alpha, AlphaTest, AlphaTestA8 };
    void setBatchState(Texture* texture, BlendFunc blend);
    Shader shaderFor(Texture* texture) const;
    void applyStencilContentState();
    void ensureFrameState();

    GLContext* context_ = nullptr;  // not owned
    bool ready_ = false;
    bool inFrame_ = false;
    Size designSize_{1024, 576};
    int viewport_[4] = {0, 0, 0, 0};
    Color4F clearColor_{0, 0, 0, 1};

    TriangleList scratch_;
    std::vector<V2F_C4B_T2F> verts_;
    std::vector<uint16_t> indices_;
    Texture* batchTexture_ = nullptr;  // not owned; retained by batchTextureRef_
    BlendFunc batchBlend_;
    Shader batchShader_ = Shader::Texture;
    struct Gl;
    std::unique_ptr<Gl> gl_;

    int stencilDepth_ = 0;
    bool stencilWriting_ = false;
    float stencilAlpha_ = 1.0f;
    std::vector<bool> stencilInverted_;

    RenderStats current_, last_;
    std::chrono::steady_clock::time_point frameStart_;
};

}  // namespace engine
