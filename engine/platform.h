#pragma once
// Services the core needs from the host it runs in. The desktop shell sets its own; the default one
// answers from the environment and does nothing it cannot do honestly.

#include <memory>
#include <string>

namespace engine {

class Platform {
  public:
    virtual ~Platform() = default;
    // Two-letter language code of the device ("en", "de", ...); "en" when unknown.
    virtual std::string getCurrentLanguageCode() const = 0;
    // Upper-case country code ("CN", "BR", ...); empty when unknown.
    virtual std::string getCurrentCountryCode() const { return {}; }
    virtual int getDPI() const = 0;
    // True when the link was handed to something that opens it.
    virtual bool openUrl(const std::string& url) = 0;
    // True when the video is playing; the host reports its end through the game's video callback.
    virtual bool playVideo(const std::string& name) = 0;
    // Asks the host to close the app.
    virtual void quit() = 0;
    // Phones and tablets are steered by touch. A desktop has no touch screen to count on: the game shows
    // its on-screen controls there only once a touch was seen.
    virtual bool hasTouchScreen() const { return true; }
    // A desktop computer rather than a phone, tablet or TV box.
    virtual bool isDesktop() const { return false; }
    // A touch seen this session: the host notes a finger on the screen, the game a press on its controls.
    bool wasTouchSeen() const { return touchSeen_; }
    void noteTouchSeen() { touchSeen_ = true; }

  private:
    bool touchSeen_ = false;
};

class DefaultPlatform : public Platform {
  public:
    // Language from LC_ALL, LC_MESSAGES or LANG (in that order, like the C library does).
    std::string getCurrentLanguageCode() const override;
    std::string getCurrentCountryCode() const override;
    int getDPI() const override { return dpi_; }
    void setDPI(int dpi) { dpi_ = dpi; }
    bool openUrl(const std::string& url) override;
    bool playVideo(const std::string& name) override;
    void quit() override;
    bool quitRequested() const { return quitRequested_; }

  private:
    int dpi_ = 160;
    bool quitRequested_ = false;
};

// "de_DE.UTF-8" -> "de"; "C", "POSIX" and empty -> "en".
std::string languageCodeFromLocale(const std::string& locale);
// "zh_CN.UTF-8" -> "CN"; empty when the locale names no country.
std::string countryCodeFromLocale(const std::string& locale);

Platform& platform();
// Null puts a fresh DefaultPlatform back.
void setPlatform(std::unique_ptr<Platform> p);

}  // namespace engine
