/*
 * Formats printf-style messages and hands each one, as a single line, to the installed sink or to
 * stderr. The variadic functions all end in logPrintV, which drops lines below the minimum level
 * before formatting. The sink is guarded by a mutex, the level by an atomic.
 */
#include "core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace petal {
namespace {

// Recursive, so a sink that logs a line itself does not deadlock on the lock its caller holds.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex m;
    return m;
}
LogSink& sinkRef() {
    static LogSink s;
    return s;
}
std::atomic<LogLevel> gMinLevel{LogLevel::Debug};

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Error: return "ERROR";
    }
    return "?";
}

void logPrintV(LogLevel level, const char* tag, const char* fmt, va_list args) {
    if (static_cast<int>(level) < static_cast<int>(gMinLevel.load(std::memory_order_relaxed))) return;
    char buf[512];
    va_list copy;
    // Formatting uses up a va_list, and a long message needs a second pass over args.
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    std::string line;
    if (n < 0) {
        line = "(bad log format)";
    } else if (static_cast<size_t>(n) < sizeof buf) {
        line.assign(buf, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, args);
        line.assign(big.data(), static_cast<size_t>(n));
    }
    // One event, one line.
    for (char& ch : line)
        if (ch == '\n' || ch == '\r') ch = ' ';
    // A null tag becomes an empty one, since a std::string cannot be built from null.
    std::string t = tag ? tag : "";
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    if (sinkRef()) {
        sinkRef()(level, t, line);
    } else {
        std::fprintf(stderr, "%s %s: %s\n", logLevelName(level), t.c_str(), line.c_str());
        std::fflush(stderr);
    }
}

void logPrint(LogLevel level, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    logPrintV(level, tag, fmt, ap);
    va_end(ap);
}

#define PETAL_LOG_HELPER(name, lvl)                    \
    void name(const char* tag, const char* fmt, ...) { \
        va_list ap;                                    \
        va_start(ap, fmt);                             \
        logPrintV(lvl, tag, fmt, ap);                  \
        va_end(ap);                                    \
    }
PETAL_LOG_HELPER(logDebug, LogLevel::Debug)
PETAL_LOG_HELPER(logInfo, LogLevel::Info)
PETAL_LOG_HELPER(logWarn, LogLevel::Warn)
PETAL_LOG_HELPER(logError, LogLevel::Error)
#undef PETAL_LOG_HELPER

void setLogSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    sinkRef() = std::move(sink);
}

void setLogLevel(LogLevel minimum) { gMinLevel = minimum; }
LogLevel getLogLevel() { return gMinLevel; }

}  // namespace petal
