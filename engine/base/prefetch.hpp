#pragma once
// Asks for memory that a loop will read shortly: passes over objects spread across the heap (components,
// transforms, physics states) wait on memory more than they compute.

namespace eng {

// The first `lines` cache lines at p (null is fine).
inline void prefetch(const void* p, int lines = 1) {
  const char* at = static_cast<const char*>(p);
  if (!at) return;
  for (int i = 0; i < lines; ++i) __builtin_prefetch(at + 64 * i);
}

}  // namespace eng
