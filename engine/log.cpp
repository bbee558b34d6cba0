#include "engine/log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
// A function-local static is built on first use, so logging also works during static
// initialisation elsewhere.
LogSink& sink() {
    static LogSink s;
    return s;
}
bool& echo() {
    static bool e = true;
    return e;
}
}  // namespace

void log(const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string line = n < 0 ? std::string("(bad log format)") : std::string(buf);
    // One line each: a stray newline inside would split it in the platform log.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (echo()) fprintf(stderr, "%s\n", line.c_str());
    if (sink()) sink()(line);
}

LogSink setLogSink(LogSink s) {
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

void setLogEcho(bool e) {
    echo() = e;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](const std::string& l) {
        lines_.push_back(l);
        if (previous_) previous_(l);
    });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

bool LogCapture::contains(const std::string& needle) const {
    return count(needle) > 0;
}

int LogCapture::count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
