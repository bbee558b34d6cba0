#pragma once
// The engine's platform services on a desktop: the language comes from --lang or the locale, the DPI from
// the display, links open in the desktop's browser by key, there is no video player (the game goes on
// at once), and quitting ends the frame loop.

#include <string>

#include "engine/platform.h"
#include "shell/desktop_links.h"

namespace shell {

class DesktopPlatform : public engine::Platform {
  public:
    // lang: "de", "pt_BR", ... ; empty for the locale's.
    explicit DesktopPlatform(const std::string& lang = "", int dpi = 0, Spawner spawner = spawnDetached);

    std::string getCurrentLanguageCode() const override;
    std::string getCurrentCountryCode() const override;
    int getDPI() const override { return dpi_; }
    void setDPI(int dpi) { dpi_ = dpi > 0 ? dpi : kDesktopDpi; }
    // url is a link key of the game ("More_games", ...); anything else is logged and ignored.
    bool openUrl(const std::string& url) override;
    // No video player on the desktop: logged and reported as not playing, so the game carries on.
    bool playVideo(const std::string& name) override;
    void quit() override;
    bool quitRequested() const { return quitRequested_; }
    // Played with keys, a pad or the mouse: the on-screen controls wait for a touch (see SdlInput).
    bool hasTouchScreen() const override { return false; }
    // Plays at 60 frames per second whatever DPI the monitor reports.
    bool isDesktop() const override { return true; }

    // A desktop monitor is about this dense; the display's own figure is used when SDL knows it. The frame
    // rate does not follow it on a desktop (isDesktop).
    static constexpr int kDesktopDpi = 96;

  private:
    std::string language_, country_;
    int dpi_ = kDesktopDpi;
    Spawner spawner_;
    bool quitRequested_ = false;
};

}  // namespace shell
