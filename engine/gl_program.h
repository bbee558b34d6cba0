#pragma once
// A linked GLSL ES program with the renderer's fixed attribute slots.

#include <string>

namespace engine {

class GLProgram {
  public:
    // Attribute slots every shader of ours uses.
    enum Attrib : unsigned { kPosition = 0, kColor = 1, kTexCoord = 2 };

    GLProgram() = default;
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Compiles and links; false with the driver's message in error.
    bool build(const char* vertexSource, const char* fragmentSource, std::string* error);
    void use() const;
    int uniform(const char* name) const;
    unsigned id() const { return program_; }

    int uMvp = -1, uTexture = -1, uAlphaThreshold = -1;

  private:
    unsigned program_ = 0;
};

// The shader sources (GLSL ES 1.00).
namespace shaders {
extern const char* const kVertex;
extern const char* const kTextureColor;  // texture x colour
extern const char* const kAlphaColor;    // colour x texture alpha (A8 textures)
extern const char* const kTextureAlphaTest;
extern const char* const kAlphaAlphaTest;
}  // namespace shaders

}  // namespace engine
