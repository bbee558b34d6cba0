#pragma once
// Where frames are drawn: a current OpenGL ES 2 context and the framebuffer it renders into. The desktop
// shell supplies one from its window; headless runs use EglHeadlessContext (engine/egl_context.h).

#include <string>

namespace engine {

class GLContext {
  public:
    virtual ~GLContext() = default;

    // Makes the context current on the calling thread; false when that fails.
    virtual bool makeCurrent() = 0;
    // Presents the frame (a no-op off screen).
    virtual void swap() = 0;
    // Size of the framebuffer in pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // The GL framebuffer object frames go to (0 for a window's default framebuffer).
    virtual unsigned getFramebuffer() const { return 0; }
    // Why the context could not be made, for the message the program prints before it exits.
    virtual const std::string& getError() const = 0;
    virtual bool isValid() const = 0;
};

}  // namespace engine
