#pragma once
// A display-less GL context: EGL's surfaceless platform on Mesa (llvmpipe) rendering into an offscreen
// framebuffer with colour and stencil. Pixels do not depend on LP_NUM_THREADS, so goldens are stable.

#include <future>
#include <memory>
#include <string>

#include "engine/gl_context.h"

namespace engine {

class EglHeadlessContext : public GLContext {
  public:
    // Never throws: check isValid() and getError() afterwards.
    static std::unique_ptr<EglHeadlessContext> create(int width, int height);
    // The same on a thread of its own, since starting the driver takes a while and needs nothing of the
    // game: the context comes back current on no thread (make it current where it is used) and logs
    // nothing (its error is for the caller to report).
    static std::future<std::unique_ptr<EglHeadlessContext>> createInBackground(int width, int height);
    ~EglHeadlessContext() override;

    bool makeCurrent() override;
    void swap() override {}
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    unsigned getFramebuffer() const override { return fbo_; }
    const std::string& getError() const override { return error_; }
    bool isValid() const override { return valid_; }

    // The GL_RENDERER string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string rendererName() const;

  private:
    EglHeadlessContext() = default;
    bool init(int width, int height);
    bool fail(const std::string& why);

    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned fbo_ = 0, colorRb_ = 0, stencilRb_ = 0;
    int width_ = 0, height_ = 0;
    bool valid_ = false;
    bool quiet_ = false;
    std::string error_;
};

}  // namespace engine
