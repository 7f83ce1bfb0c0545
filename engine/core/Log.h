// The platform log: printf-style lines with a tag and a level. The default sink writes
// "LEVEL tag: text" lines to stderr; tests install their own sink to capture lines.
// Format strings are literals checked by the compiler; outside text goes only into %s.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace petal {

enum class LogLevel { Debug, Info, Warn, Error };

// "DEBUG", "INFO", "WARN", "ERROR".
const char* logLevelName(LogLevel level);

void logPrint(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void logPrintV(LogLevel level, const char* tag, const char* fmt, va_list args) __attribute__((format(printf, 3, 0)));

using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& line)>;
// Replaces the sink (null: back to stderr). Thread-safe; the sink is called under a lock.
void setLogSink(LogSink sink);
// Lines below this level are dropped (default Debug: everything).
void setLogLevel(LogLevel minimum);
LogLevel getLogLevel();

void logDebug(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logInfo(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logWarn(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logError(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace petal

