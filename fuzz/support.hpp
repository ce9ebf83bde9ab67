#pragma once
// What every fuzz target shares: a check that stops the run with a readable reason (libFuzzer keeps the
// input that got there), and a quiet log so that refusals cost no terminal time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/base/log.hpp"

namespace fuzzing {

[[noreturn]] inline void failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

// Log lines are still formatted (that code is under test too) but go nowhere.
inline void quietLog() {
  static const bool once = [] {
    eng::log::setSink([](eng::LogLevel, std::string_view) {});
    return true;
  }();
  (void)once;
}

inline std::string_view text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// One folder of this process's own (call once) for files the reader is handed, in memory where the machine has a tmpfs:
// a target writes a file for every input, and a disk's sync would make that the whole cost.
inline std::filesystem::path scratchFolder(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
  static const auto dir = base / (name + "." + std::to_string(getpid()));
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  // libFuzzer ends with exit(), so the folder goes with the process.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
  return dir;
}

// Plain and unsynced: the files are scratch, not what is under test.
inline bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace fuzzing

#define FUZZ_CHECK(cond)                                            \
  do {                                                              \
    if (!(cond)) ::fuzzing::failed(#cond, __FILE__, __LINE__);      \
  } while (0)
