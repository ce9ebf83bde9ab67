#pragma once
// A big battle reads a few kilobytes of each of thousands of units every frame, from small objects spread
// over tens of megabytes of heap. With 4 KiB pages that walk misses the address-translation caches on
// most reads; with the kernel's transparent huge pages (2 MiB) it barely does. glibc's allocator asks for
// them only when told at start-up, through its tunables in the environment, so a program that wants them
// starts itself once more with the setting added.

namespace eng {

// Starts the running program again with huge pages asked for, unless the tunables variable is set at all,
// even empty (whoever set it chose; `GLIBC_TUNABLES= prog` runs as started, as tools that follow one
// process, such as valgrind, need), or this is not glibc on Linux. Returns only when it did not restart;
// call it first thing in main, before threads or files are opened.
void restartWithHugePages(char** argv);

}  // namespace eng
