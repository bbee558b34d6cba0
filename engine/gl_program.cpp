/*
 * Compiles a vertex and a fragment shader, links them into one program and looks up the uniforms
 * the renderer sets. The sources at the top share one vertex stage, and their attribute names
 * match those build binds to fixed slots, so one vertex layout serves them all. The GL calls,
 * including the destructor's, need the owning context to be current. Call use() before setting
 * uniforms, as GL applies them to the program in use.
 */
#include "engine/gl_program.h"

#include <GLES2/gl2.h>

#include <vector>

namespace engine {

namespace shaders {
// Positions are 2D: z is fixed at 0 and w at 1, so u_mvp does all the placing.
const char* const kVertex = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kTextureColor = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Coverage scales all four channels, not just alpha: red (1, 0, 0, 1) at coverage 0.5 gives (0.5,
// 0, 0, 0.5), a premultiplied result.
const char* const kAlphaColor = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord).a;
}
)";

// The test runs after the vertex colour is applied, so fading counts: texture alpha 0.8 times
// vertex alpha 0.5 is 0.4, dropped at a threshold of 0.5. An alpha equal to the threshold is
// dropped too. Discarded pixels write neither colour nor stencil.
const char* const kTextureAlphaTest = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";

const char* const kAlphaAlphaTest = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord).a;
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";
}  // namespace shaders

namespace {
// Returns 0 on failure with the shader already deleted, so the caller has nothing to release.
// error may be null.
GLuint compile(GLenum type, const char* src, std::string* error) {
    GLuint s = glCreateShader(type);
    if (!s) {
        if (error) *error = "glCreateShader failed";
        return 0;
    }
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The log length can be 0, so the buffer is kept at two bytes or more, zero filled, and
        // always reads as a terminated string.
        std::vector<char> buf(size_t(len > 0 ? len : 1) + 1, '\0');
        glGetShaderInfoLog(s, GLsizei(buf.size()), nullptr, buf.data());
        if (error) *error = buf.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLProgram::~GLProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GLProgram::build(const char* vertexSource, const char* fragmentSource, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Attribute slots take effect only at the next link, so they must be bound before
    // glLinkProgram.
    glBindAttribLocation(program_, kPosition, "a_position");
    glBindAttribLocation(program_, kColor, "a_color");
    glBindAttribLocation(program_, kTexCoord, "a_texCoord");
    glLinkProgram(program_);
    // The program keeps its attached shaders alive; these calls only let GL free them once the
    // program itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetProgramInfoLog(program_, sizeof buf, nullptr, buf);
        if (error) *error = buf;
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    // A uniform the linked shaders do not use gives -1, as u_alphaThreshold does for the sources
    // without an alpha test.
    uMvp = uniform("u_mvp");
    uTexture = uniform("u_texture");
    uAlphaThreshold = uniform("u_alphaThreshold");
    // glUniform1i writes to the program in use, so this one is selected first, and it stays
    // selected when build returns. The sampler is set to texture unit 0 once, and the program
    // remembers it.
    glUseProgram(program_);
    if (uTexture >= 0) glUniform1i(uTexture, 0);
    return true;
}

void GLProgram::use() const {
    glUseProgram(program_);
}

int GLProgram::uniform(const char* name) const {
    return glGetUniformLocation(program_, name);
}

}  // namespace engine
