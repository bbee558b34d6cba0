// The least a headless start can cost, the start benchmark's baseline: a surfaceless EGL context on the
// software rasteriser, one clear of a 1024x576 frame and one read-back of it, then exit.

#include <GLES2/gl2.h>

#include <cstdio>
#include <vector>

#include "engine/egl_context.h"

int main() {
    const int w = 1024, h = 576;
    auto context = engine::EglHeadlessContext::create(w, h);
    if (!context->isValid()) {
        std::fprintf(stderr, "bare_egl_start: %s\n", context->getError().c_str());
        return 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, context->getFramebuffer());
    glViewport(0, 0, w, h);
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> px(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px[0] == 0 && px[3] == 0 ? 1 : 0;  // a frame that was never cleared is a failed start
}
