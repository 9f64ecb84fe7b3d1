#pragma once
// Engine log: printf-style lines to stderr; tests can capture them.
#include <functional>
#include <string>
#include <vector>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Captures every log line while alive (tests use it to check that a failure was reported).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return _lines; }
    bool contains(const std::string& needle) const;
    void clear() { _lines.clear(); }

private:
    friend void log(const char*, ...);
    std::vector<std::string> _lines;
    LogCapture* _previous = nullptr;
    bool _echo = false;
};

// Silences the stderr echo of log lines (captures still receive them).
void setLogQuiet(bool quiet);

// Whether a log line would go anywhere (echoed, or received by a capture); a caller on a hot
// path checks it before formatting a line.
bool logEnabled();

}  // namespace engine
