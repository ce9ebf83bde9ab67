/*
 * Sends log text through one process-wide sink, which is stderr until setSink() replaces it.
 * LogCapture puts itself in as the sink for its lifetime and restores the previous one at the end,
 * so nested captures must end in reverse order.
 */
#include "engine/base/log.hpp"

#include <cstdio>
#include <utility>

namespace eng {

namespace {
void defaultSink(LogLevel level, std::string_view text) {
  // A string_view need not end in a zero byte, so its length goes in as the precision.
  std::fprintf(stderr, "%s %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
}

LogSink& currentSink() {
  // Built on first use, so logging works even during static initialisation.
  static LogSink sink = defaultSink;
  return sink;
}
}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "?";
}

namespace log {
void write(LogLevel level, std::string_view text) { currentSink()(level, text); }
void info(std::string_view text) { write(LogLevel::Info, text); }
void warn(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

LogSink setSink(LogSink sink) {
  LogSink previous = std::move(currentSink());
  // An empty sink selects the default, so write() has something to call.
  currentSink() = sink ? std::move(sink) : LogSink(defaultSink);
  return previous;
}
}  // namespace log

LogCapture::LogCapture() {
  // The sink holds this object's address, so the capture must stay in place while installed.
  // Captured lines are not passed on to the previous sink.
  previous_ = log::setSink([this](LogLevel level, std::string_view text) {
    lines_.push_back(Line{level, std::string(text)});
  });
}

LogCapture::~LogCapture() { log::setSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::contains(LogLevel level, std::string_view text) const {
  for (const auto& l : lines_)
    if (l.level == level && l.text == text) return true;
  return false;
}

// Compares whole lines: "clip" does not count "no such clip".
int LogCapture::count(std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.text == text) ++n;
  return n;
}

}  // namespace eng
