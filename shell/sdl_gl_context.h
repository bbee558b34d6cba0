#pragma once
// The desktop window and its OpenGL ES 2 context, made through SDL: resizable, high-DPI aware (frames are
// drawn at the drawable's pixel size), with a full-screen toggle.

#include <memory>
#include <string>

#include "engine/gl_context.h"

struct SDL_Window;

namespace shell {

class SdlGLContext : public engine::GLContext {
  public:
    // Needs SDL's video subsystem initialised. Never throws: check isValid() and getError().
    static std::unique_ptr<SdlGLContext> create(const std::string& title, int width, int height);
    ~SdlGLContext() override;

    bool makeCurrent() override;
    void swap() override;
    // The drawable in pixels (larger than the window on high-DPI screens).
    int getWidth() const override;
    int getHeight() const override;
    const std::string& getError() const override { return error_; }
    bool isValid() const override { return valid_; }

    SDL_Window* window() const { return window_; }
    // The window in SDL's window units (where mouse coordinates live).
    void getWindowSize(int& w, int& h) const;
    void toggleFullscreen();
    bool isFullscreen() const { return fullscreen_; }
    // Horizontal DPI of the window's display; 0 when SDL cannot tell.
    int displayDpi() const;

  private:
    SdlGLContext() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool valid_ = false;
    bool fullscreen_ = false;
    std::string error_;
};

}  // namespace shell
