/*
 * Settles language and country once, in the constructor, so a later change of the locale is not
 * noticed. Links go to openLinkKey with the stored spawner, and quit() only raises a flag that
 * stays up for quitRequested() to report.
 */
#include "shell/desktop_platform.h"

#include <cctype>

#include "engine/log.h"

namespace shell {

DesktopPlatform::DesktopPlatform(const std::string& lang, int dpi, Spawner spawner)
    : spawner_(std::move(spawner)) {
    setDPI(dpi);
    if (!lang.empty()) {
        language_ = engine::languageCodeFromLocale(lang);
        country_ = engine::countryCodeFromLocale(lang);
        // "pt-BR" as well as "pt_BR".
        auto dash = lang.find('-');
        // Tried only when the first parse found no country: "pt-BR" has its dash at 2, so "pt" and
        // "BR" are joined again as "pt_BR".
        if (country_.empty() && dash != std::string::npos)
            country_ = engine::countryCodeFromLocale(lang.substr(0, dash) + "_" + lang.substr(dash + 1));
    } else {
        engine::DefaultPlatform locale;
        language_ = locale.getCurrentLanguageCode();
        country_ = locale.getCurrentCountryCode();
    }
}

std::string DesktopPlatform::getCurrentLanguageCode() const {
    return language_;
}

std::string DesktopPlatform::getCurrentCountryCode() const {
    return country_;
}

bool DesktopPlatform::openUrl(const std::string& url) {
    return openLinkKey(url, spawner_);
}

bool DesktopPlatform::playVideo(const std::string& name) {
    engine::log("playVideo %s: no video player on the desktop, going on at once", name.c_str());
    return false;
}

void DesktopPlatform::quit() {
    engine::log("quit requested");
    quitRequested_ = true;
}

}  // namespace shell
