#pragma once
// Drives an HttpService the way the frame loop does, waiting on its sockets between polls, until the handles
// are done or a real-time limit passes.
#include <chrono>
#include <initializer_list>

#include "engine/net/http.hpp"

namespace wwtest {

inline bool finishAll(eng::net::HttpService& http, std::initializer_list<const eng::net::HttpHandle*> handles,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    http.poll();
    bool all = true;
    for (const auto* h : handles) all = all && h->done();
    if (all) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    http.waitForActivity(std::chrono::milliseconds(50));
  }
}

inline bool finish(eng::net::HttpService& http, const eng::net::HttpHandle& h,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return finishAll(http, {&h}, limit);
}

inline eng::net::Bytes bytesOf(std::string_view s) { return eng::net::Bytes(s.begin(), s.end()); }

}  // namespace wwtest
