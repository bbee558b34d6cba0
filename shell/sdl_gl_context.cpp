#include "shell/sdl_gl_context.h"

#include <SDL.h>

#include <cmath>

#include "engine/log.h"

namespace shell {

std::unique_ptr<SdlGLContext> SdlGLContext::create(const std::string& title, int width, int height) {
    std::unique_ptr<SdlGLContext> c(new SdlGLContext());
    // Our own hold on the GL library, kept for the whole process: without it destroying the window unloads
    // Mesa's driver, and the sanitizer build reports the driver's allocations as leaks of a vanished module.
    static bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!glLoaded) {
        c->error_ = std::string("cannot load OpenGL ES: ") + SDL_GetError();
        return c;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Clipping nodes draw through the stencil.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    c->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!c->window_) {
        c->error_ = std::string("cannot open a window: ") + SDL_GetError();
        return c;
    }
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) {
        c->error_ = std::string("cannot make an OpenGL ES 2 context: ") + SDL_GetError();
        return c;
    }
    // Vsync where the driver offers it; the frame loop paces itself either way.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    c->valid_ = true;
    return c;
}

SdlGLContext::~SdlGLContext() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlGLContext::makeCurrent() {
    if (!valid_) return false;
    return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

void SdlGLContext::swap() {
    if (valid_) SDL_GL_SwapWindow(window_);
}

int SdlGLContext::getWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlGLContext::getHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void SdlGLContext::getWindowSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void SdlGLContext::toggleFullscreen() {
    if (!window_) return;
    bool want = !fullscreen_;
    // Desktop full screen keeps the display's mode: no mode switch, no flicker.
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::log("window: cannot %s full screen: %s", want ? "enter" : "leave", SDL_GetError());
        return;
    }
    fullscreen_ = want;
}

int SdlGLContext::displayDpi() const {
    if (!window_) return 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    float hdpi = 0;
    if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &hdpi, nullptr) != 0) return 0;
    return static_cast<int>(std::lround(hdpi));
}

}  // namespace shell
