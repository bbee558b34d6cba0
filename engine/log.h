#pragma once
// One line per call, printf-style. Tests can capture what was logged.

#include <functional>
#include <string>
#include <vector>

namespace engine {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Receives every logged line (without newline). Returns the previous sink.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

// Whether lines also go to stderr (on by default; tests may quieten it).
void setLogEcho(bool echo);

// Collects the lines logged while it lives; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& needle) const;
    int count(const std::string& needle) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace engine
