#include "engine/base/huge_pages.hpp"

#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <unistd.h>
#endif

namespace eng {

namespace {
constexpr const char* kTunables = "GLIBC_TUNABLES";
// Heap and mapped chunks are advised for transparent huge pages (the kernel's "madvise" mode serves them).
constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";
}  // namespace

void restartWithHugePages(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
  if (std::getenv(kTunables) || !argv || !argv[0]) return;
  if (setenv(kTunables, kHugePages, 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Not restarted: go on as started, and leave the setting out of what this program runs in turn.
  unsetenv(kTunables);
#else
  (void)argv;
#endif
}

}  // namespace eng
