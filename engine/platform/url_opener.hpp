#pragma once
// UrlOpener: hands a web address to the system's browser (a store page). The slot's default records what
// was asked and opens nothing (RecordingUrlOpener), so headless runs and tests start no programs; a desktop
// driver provides DesktopUrlOpener.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the address was handed on. Only "http://" and "https://" addresses are opened; anything
  // else is refused with an error line.
  virtual bool open(const std::string& url) = 0;

  // Whether `url` is an address the openers hand on.
  static bool isWebAddress(std::string_view url);

  // The slot's default: a recording opener.
  static std::unique_ptr<UrlOpener> makeNull();
};

// The current App's opener (its slot's default when none was provided), or null without an App.
UrlOpener* urlOpener();

class RecordingUrlOpener : public UrlOpener {
 public:
  bool open(const std::string& url) override;
  // The addresses handed on, in order.
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

// Starts `program` (searched on PATH) with the address as its one argument: no shell ever sees the
// address. The child is not waited for by the caller; a thread of its own collects it.
class DesktopUrlOpener : public UrlOpener {
 public:
  explicit DesktopUrlOpener(std::string program = "xdg-open");
  bool open(const std::string& url) override;

 private:
  std::string program_;
};

}  // namespace eng
