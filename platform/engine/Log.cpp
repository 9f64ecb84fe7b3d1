/*
 * Formats a line once, then under one mutex appends it to the most recent live capture and, unless
 * quiet, writes it to stderr. Captures form a stack through their saved previous pointer, so they
 * must be destroyed in the reverse order of their creation. The two atomics let logEnabled answer
 * without taking the lock.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex g_logMutex;
LogCapture* g_capture = nullptr;
std::atomic<bool> g_quiet{false};
std::atomic<int> g_captures{0};
}  // namespace

void setLogQuiet(bool quiet) { g_quiet.store(quiet, std::memory_order_relaxed); }

bool logEnabled() {
    return !g_quiet.load(std::memory_order_relaxed) || g_captures.load(std::memory_order_relaxed) > 0;
}

void log(const char* format, ...) {
    char stackBuf[1024];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass for a long line needs its own copy.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, static_cast<size_t>(n));
    } else {
        // A line of 1500 characters gets 1501 bytes, since vsnprintf also writes a terminating
        // zero, and is then cut back to 1500.
        line.resize(static_cast<size_t>(n) + 1);
        vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_capture) g_capture->_lines.push_back(line);
    if (!g_quiet.load(std::memory_order_relaxed)) fprintf(stderr, "%s\n", line.c_str());
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    _previous = g_capture;
    g_capture = this;
    g_captures.fetch_add(1, std::memory_order_relaxed);
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_capture = _previous;
    g_captures.fetch_sub(1, std::memory_order_relaxed);
}

bool LogCapture::contains(const std::string& needle) const {
    for (const auto& l : _lines)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine
