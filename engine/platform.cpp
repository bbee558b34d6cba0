/*
 * Keeps the one host object that callers reach through platform(), and supplies the fallback used
 * when none has been set. The fallback takes a locale string from the environment and passes it to
 * the two parsers here, which pick out language and country. Requests it cannot carry out are
 * logged and refused.
 */
#include "engine/platform.h"

#include <cctype>
#include <cstdlib>

#include "engine/log.h"

namespace engine {

namespace {
std::unique_ptr<Platform>& slot() {
    static std::unique_ptr<Platform> p;
    return p;
}
}  // namespace

std::string languageCodeFromLocale(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        // The cast matters: std::isalpha and std::tolower are undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.size() < 2 || code.size() > 3 || code == "c" || code == "posix") return "en";
    return code;
}

std::string countryCodeFromLocale(const std::string& locale) {
    size_t us = locale.find('_');
    if (us == std::string::npos) return {};
    std::string code;
    for (size_t i = us + 1; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i])));
    return code;
}

namespace {
std::string localeFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset, so the next one is tried.
        if (v && *v) return v;
    }
    return {};
}
}  // namespace

std::string DefaultPlatform::getCurrentLanguageCode() const {
    return languageCodeFromLocale(localeFromEnvironment());
}

std::string DefaultPlatform::getCurrentCountryCode() const {
    return countryCodeFromLocale(localeFromEnvironment());
}

bool DefaultPlatform::openUrl(const std::string& url) {
    log("Platform: no link opener here; not opening \"%s\"", url.c_str());
    return false;
}

bool DefaultPlatform::playVideo(const std::string& name) {
    log("Platform: no video player here; not playing \"%s\"", name.c_str());
    return false;
}

void DefaultPlatform::quit() {
    log("Platform: quit requested");
    quitRequested_ = true;
}

Platform& platform() {
    if (!slot()) slot() = std::make_unique<DefaultPlatform>();
    return *slot();
}

void setPlatform(std::unique_ptr<Platform> p) {
    // The old host is destroyed here, so a reference taken from platform() must not be kept across
    // this call.
    slot() = p ? std::move(p) : std::make_unique<DefaultPlatform>();
}

}  // namespace engine
