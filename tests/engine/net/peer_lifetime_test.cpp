// No peer outlives its test: neither after tear-down nor when the process that started it dies.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/peer_server.hpp"

namespace {

// Processes of the group that are still running (zombies no longer hold anything).
int liveInGroup(pid_t group) {
  // Walks /proc and reads the state and process group from each process's stat line.
  int live = 0;
  for (const auto& entry : wwtest::fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only names made of digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    // A process may end between the listing and this read. The line is then empty, no bracket is
    // found and the entry is skipped.
    std::getline(in, stat);
    // The command name stands in brackets and may itself hold spaces or brackets, so parsing
    // starts after the last one. From "12 (a b) S 1 10" it reads S, 1 and 10.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') ++live;
  }
  return live;
}

TEST(PeerLifetime, TearDownEndsTheWholeGroup) {
  int port = 0;
  pid_t group = 0;
  {
    wwtest::PeerServer peer;
    ASSERT_EQ(peer.start(), "");
    port = peer.port();
    group = peer.group();
    EXPECT_TRUE(wwtest::loopbackAccepts(port));
    // The guard, php's master, its workers and the watch: more than the master alone.
    EXPECT_GT(liveInGroup(group), 3);
  }
  EXPECT_FALSE(wwtest::loopbackAccepts(port));
  // Killed processes may take a moment to disappear, so the count is polled.
  EXPECT_TRUE(wwtest::waitFor([&] { return liveInGroup(group) == 0; }, std::chrono::seconds(5)));
}

TEST(PeerLifetime, APeerWhoseTestAbortsEndsByItself) {
  int fds[2];
  // Close-on-exec keeps programs started by the child from holding the write end, which would keep
  // the read loop below from seeing the end.
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    // The abort is intended, so it should leave no core file.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    auto* peer = new wwtest::PeerServer;  // never destroyed: the process aborts
    const std::string started = peer->start();
    const std::string line = started.empty() ? std::to_string(peer->port()) + " " + std::to_string(peer->group()) + " " +
                                                   peer->folder().string() + "\n"
                                             : "0 0 -\n";
    (void)!::write(fds[1], line.data(), line.size());
    // abort() runs no destructors, so nothing in the child stops the peer.
    std::abort();
  }
  ::close(fds[1]);
  std::string line;
  char buf[512];
  // Reading ends when the child's death closes the last write end.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) line.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));

  int port = 0, group = 0;
  char folder[400] = {};
  // A failed start sends "0 0 -", which still parses as three fields, so the next check reports
  // it.
  ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %399s", &port, &group, folder), 3) << line;
  ASSERT_NE(port, 0) << "the child's peer did not start";
  EXPECT_TRUE(wwtest::waitFor([&] { return !wwtest::loopbackAccepts(port) && liveInGroup(group) == 0; },
                              std::chrono::seconds(10)));
  std::error_code ec;
  // The child never cleaned up its folder, so the parent does.
  wwtest::fs::remove_all(folder, ec);
}

}  // namespace

namespace {

TEST(PeerLifetime, WithoutPhpTheStartSaysWhy) {
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent-folder", 1);
  wwtest::PeerServer peer;
  const std::string why = peer.start();
  ::setenv("PATH", saved.c_str(), 1);
  // PATH is restored before this check, so a failure leaves it intact.
  EXPECT_EQ(why, "php is not on PATH: the peer tests need php-cli (tools/packages.txt)");
}

}  // namespace
