#include "engine/platform/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/base/log.hpp"

extern char** environ;

namespace eng {

namespace {
bool refused(const std::string& url) {
  if (UrlOpener::isWebAddress(url)) return false;
  log::error("Not opening \"" + url + "\": only http and https addresses are opened");
  return true;
}
}  // namespace

bool UrlOpener::isWebAddress(std::string_view url) {
  // The address goes to another program as an argument: one that starts with "-" would read as an option,
  // and other schemes (file:, javascript:) are not what a store page is.
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

std::unique_ptr<UrlOpener> UrlOpener::makeNull() { return std::make_unique<RecordingUrlOpener>(); }

UrlOpener* urlOpener() { return service<UrlOpener>(); }

bool RecordingUrlOpener::open(const std::string& url) {
  if (refused(url)) return false;
  opened_.push_back(url);
  return true;
}

DesktopUrlOpener::DesktopUrlOpener(std::string program) : program_(std::move(program)) {}

bool DesktopUrlOpener::open(const std::string& url) {
  if (refused(url)) return false;
  std::string program = program_;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log::error("Cannot start " + program_ + " to open an address: " + std::strerror(rc));
    return false;
  }
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace eng
