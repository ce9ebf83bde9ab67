#pragma once
// Engine log: info, warning and error lines with exact UTF-8 texts, sent to one swappable sink.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace log {
void info(std::string_view text);
void warn(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// Replaces the sink and returns the previous one. An empty sink restores the default (stderr).
LogSink setSink(LogSink sink);
}  // namespace log

// Records every line while alive (and passes nothing on); restores the previous sink when destroyed.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  bool contains(LogLevel level, std::string_view text) const;
  int count(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  LogSink previous_;
};

}  // namespace eng
