#include "engine/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

namespace {
// Matches whole names in a space-separated list. Searching for "EGL_KHR_surfaceless" finds text
// inside "EGL_KHR_surfaceless_context", but the '_' after it rejects the match and the search goes
// on. A null list counts as empty.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}
}  // namespace

// The object is returned even when init fails, with valid_ false and the reason in error_.
std::unique_ptr<EglHeadlessContext> EglHeadlessContext::create(int width, int height) {
    std::unique_ptr<EglHeadlessContext> ctx(new EglHeadlessContext());
    ctx->init(width, height);
    return ctx;
}

std::future<std::unique_ptr<EglHeadlessContext>> EglHeadlessContext::createInBackground(int width,
                                                                                        int height) {
    // The environment is set here, on the caller's thread: changing it while other threads read it is not
    // safe.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return std::async(std::launch::async, [width, height] {
        std::unique_ptr<EglHeadlessContext> ctx(new EglHeadlessContext());
        ctx->quiet_ = true;
        ctx->init(width, height);
        if (ctx->display_)
            eglMakeCurrent(static_cast<EGLDisplay>(ctx->display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                           EGL_NO_CONTEXT);
        ctx->quiet_ = false;
        return ctx;
    });
}

bool EglHeadlessContext::fail(const std::string& why) {
    error_ = "headless GL context: " + why;
    if (!quiet_) log("%s", error_.c_str());
    valid_ = false;
    return false;
}

bool EglHeadlessContext::init(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return fail("bad size");
    width_ = width;
    height_ = height;
    // The software rasteriser gives the same pixels on every machine; never pick up a GPU render node.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

    // Client extensions are asked for with no display, because they decide whether a surfaceless
    // display can be requested at all.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExt, "EGL_MESA_platform_surfaceless"))
        return fail("EGL_MESA_platform_surfaceless is not available (install Mesa's EGL: libegl-mesa0)");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("eglGetPlatformDisplayEXT is missing");
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) return fail("eglInitialize failed");
    // Stored only after eglInitialize succeeds, so the destructor leaves a display that never
    // started alone.
    display_ = dpy;
    const char* dpyExt = eglQueryString(dpy, EGL_EXTENSIONS);
    // Without this extension a context could not be made current with no surface, as is done
    // below.
    if (!hasExtension(dpyExt, "EGL_KHR_surfaceless_context"))
        return fail("EGL_KHR_surfaceless_context is not available");
    // eglCreateContext creates a context for the currently bound API, so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI(EGL_OPENGL_ES_API) failed");

    // EGL looks for window configs unless told otherwise, so the surface type is given explicitly.
    // No pbuffer is created.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with zero matches, hence the check on count. A context without a
    // config is then acceptable, because no EGL surface has to match it.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
        if (!hasExtension(dpyExt, "EGL_KHR_no_config_context")) return fail("no EGL config for OpenGL ES 2");
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint ctxAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT) return fail("eglCreateContext failed");
    // Stored before eglMakeCurrent, so the destructor frees the context if that call fails.
    context_ = ctx;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) return fail("eglMakeCurrent failed");

    // Offscreen target: colour plus stencil for clipping nodes.
    const char* glExt = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLuint fbo = 0, color = 0, stencil = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    // Eight bits per channel need the extension in ES 2; RGBA4 is the core format to fall back on.
    glRenderbufferStorage(GL_RENDERBUFFER, hasExtension(glExt, "GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4,
                          width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    // A packed buffer serves as both depth and stencil and is attached twice. Otherwise there is a
    // stencil buffer only.
    if (hasExtension(glExt, "GL_OES_packed_depth_stencil")) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    }
    // Recorded before the completeness check so that an incomplete target is still deleted.
    fbo_ = fbo;
    colorRb_ = color;
    stencilRb_ = stencil;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return fail("offscreen framebuffer is incomplete");
    // There is no surface to give the viewport a size, so it is set by hand.
    glViewport(0, 0, width, height);
    // Textures uploaded on an earlier context must upload again here.
    Texture::contextChanged();
    valid_ = true;
    return true;
}

EglHeadlessContext::~EglHeadlessContext() {
    if (display_) {
        EGLDisplay dpy = static_cast<EGLDisplay>(display_);
        // GL deletes act on the current context, so this one must be current first. Names that are
        // still zero are ignored.
        if (context_ &&
            eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) {
            GLuint rbs[2] = {colorRb_, stencilRb_};
            GLuint fbo = fbo_;
            if (fbo) glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(2, rbs);
        }
        // Releases the context before destroying it, since a current context would only be marked
        // for deletion. The thread is left with no current context; another one must be made
        // current before further GL calls.
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_) eglDestroyContext(dpy, static_cast<EGLContext>(context_));
        // The display stays initialised: Mesa shares it process-wide and other contexts may use it.
    }
    Texture::contextChanged();
}

bool EglHeadlessContext::makeCurrent() {
    if (!valid_) return false;
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// Asks whichever context is current, so this one should be current when it is called.
std::string EglHeadlessContext::rendererName() const {
    if (!valid_) return {};
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r ? r : "";
}

}  // namespace engine
