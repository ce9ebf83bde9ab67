#pragma once
// PeerServer: the loopback community-map peer (tests/peer/router.php under PHP's built-in server) for one
// test. It runs on a free port of 127.0.0.1 with its own store folder, access key and page size; the test
// reads its journal, scripts its answers and seeds maps. The peer and everything it forks form one process
// group, started through tests/peer/guard.sh: stop() (and the destructor) ends the whole group, and the
// guard ends it by itself once this process is gone, since it watches a pipe only this process holds.
// The peer logs into its folder, never to the test's output.
//
//   class MyTest : public PeerTest {};
//   TEST_F(MyTest, Lists) { ... peer.apiUrl() + "list_maps.php?page=1" ... peer.journal() ... }
//
// Also here: ServerProcess, the same guard for any other test server (the TLS test's openssl), and small
// socket helpers for loopback ports.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef WW_SOURCE_DIR
#error "WW_SOURCE_DIR must name the source tree (the test build sets it)"
#endif

extern char** environ;

namespace wwtest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// --- Loopback sockets -----------------------------------------------------------------------------------

// A port of 127.0.0.1 that was free a moment ago (the system's choice for port 0).
inline int freeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

inline int connectLoopback(int port, int timeoutMs = 1000) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// True when something accepts connections on the loopback port.
inline bool loopbackAccepts(int port) {
  const int s = connectLoopback(port, 500);
  if (s < 0) return false;
  ::close(s);
  return true;
}

// One HTTP/1.0 GET over a plain socket, independent of the client under test; the whole answer, or empty.
inline std::string rawHttpGet(int port, const std::string& path, int timeoutMs = 1000) {
  const int s = connectLoopback(port, timeoutMs);
  if (s < 0) return {};
  const std::string req = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  std::string answer;
  if (::send(s, req.data(), req.size(), MSG_NOSIGNAL) == ssize_t(req.size())) {
    char buf[4096];
    for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0 && answer.size() < (1u << 20);)
      answer.append(buf, size_t(n));
  }
  ::close(s);
  return answer;
}

// Waits, up to `limit`, until `done` holds; true when it did.
template <class F>
bool waitFor(F done, std::chrono::milliseconds limit, std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

// The executable's full path when it is on PATH.
inline std::optional<std::string> findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');) {
    if (d.empty()) continue;
    const fs::path p = fs::path(d) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return std::nullopt;
}

// --- A guarded server process ---------------------------------------------------------------------------

// A server command run through guard.sh in a process group of its own, logging to a file.
class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess() { stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts `argv` (argv[0] a full path) with these extra environment variables. False when it could not fork.
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const fs::path& logFile) {
    stop();
    std::vector<std::string> args = {"/bin/bash", std::string(WW_SOURCE_DIR) + "/tests/peer/guard.sh", logFile.string()};
    args.insert(args.end(), argv.begin(), argv.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argp, envp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const int logFd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      if (logFd >= 0) ::close(logFd);
      return false;
    }
    if (pid == 0) {
      // Only async-signal-safe calls from here on.
      ::setpgid(0, 0);
      ::dup2(fds[0], 0);
      if (logFd >= 0) {
        ::dup2(logFd, 1);
        ::dup2(logFd, 2);
      }
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
    ::setpgid(pid, pid);  // also here, so that no kill below can miss the group
    ::close(fds[0]);
    if (logFd >= 0) ::close(logFd);
    pid_ = pid;
    lifeline_ = fds[1];
    return true;
  }

  // True while the guard runs (it exits as soon as the server does).
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reap();
      return false;
    }
    return true;
  }

  pid_t group() const { return pid_; }

  // Ends the whole group at once and reaps the guard.
  void stop() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      reap();
    }
  }

 private:
  void reap() {
    if (pid_ > 0) ::kill(-pid_, SIGKILL);  // workers outlive a dead master
    pid_ = -1;
    if (lifeline_ >= 0) ::close(lifeline_);
    lifeline_ = -1;
  }

  pid_t pid_ = -1;
  int lifeline_ = -1;
};

// --- The peer -------------------------------------------------------------------------------------------

struct PeerOptions {
  std::string apiKey = "peer-test-key";
  int pageSize = 10;
  int workers = 8;
};

// A map put straight into the peer's store.
struct SeedMap {
  std::string mapKey;
  std::string name;
  std::string author = "seeder";
  std::string playerId = "00000000-0000-4000-8000-000000000000";
  std::string appVersion = "0.1.0";
  std::string jsonLayout = "[]";
  std::string sceneItem = "{}";
  int downloads = 0;
  int ratingSum = 0;
  int ratingCount = 0;
  std::string createdAt = "2024-01-01 00:00:00";
  bool ready = true;
  std::string terrain = "terrain";
  std::string thumbnail;  // JPEG bytes; empty: none
};

inline std::string decodeBase64(const std::string& in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  int bits = 0, acc = 0;
  for (char c : in) {
    const int v = value(c);
    if (v < 0) continue;
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xff);
    }
  }
  return out;
}

class PeerServer {
 public:
  explicit PeerServer(PeerOptions options = {}) : options_(std::move(options)) {}
  ~PeerServer() {
    stop();
    if (!folder_.empty()) {
      std::error_code ec;
      fs::remove_all(folder_, ec);
    }
  }
  PeerServer(const PeerServer&) = delete;
  PeerServer& operator=(const PeerServer&) = delete;

  // Starts the peer and waits until it answers; empty on success, else why it did not start.
  std::string start() {
    const auto php = findOnPath("php");
    if (!php) return "php is not on PATH: the peer tests need php-cli (tools/packages.txt)";
    if (folder_.empty()) {
      std::string pattern = (fs::path(::testing::TempDir()) / "ww-peer-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) return "could not make the peer's folder";
      folder_ = pattern;
    }
    const std::string token = std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid());
    std::string why = "no free port";
    // The port may be taken between choosing it and the server's bind: then php exits and we choose again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = freeLoopbackPort();
      if (!port_) continue;
      const std::vector<std::string> argv = {
          *php, "-S", "127.0.0.1:" + std::to_string(port_), "-d", "post_max_size=512M", "-d",
          "upload_max_filesize=512M", "-d", "memory_limit=1G", "-d", "display_errors=stderr",
          std::string(WW_SOURCE_DIR) + "/tests/peer/router.php"};
      const std::vector<std::string> env = {
          "PEER_DIR=" + folder_.string(), "PEER_KEY=" + options_.apiKey,
          "PEER_PAGE_SIZE=" + std::to_string(options_.pageSize), "PEER_TOKEN=" + token,
          "PHP_CLI_SERVER_WORKERS=" + std::to_string(options_.workers)};
      if (!process_.start(argv, env, folder_ / "peer.log")) return "could not start the peer";
      bool mine = false;
      waitFor([&] {
        if (!process_.running()) return true;
        const std::string answer = rawHttpGet(port_, "/__peer/ping", 500);
        mine = answer.size() >= token.size() && answer.compare(answer.size() - token.size(), token.size(), token) == 0;
        return mine;
      }, std::chrono::seconds(10));
      if (mine) return {};
      process_.stop();
      why = "the peer did not answer on port " + std::to_string(port_) + "; its log: " + log();
    }
    port_ = 0;
    return why;
  }

  // Ends the peer's process group; afterwards its port refuses connections.
  void stop() {
    process_.stop();
    if (port_) waitFor([&] { return !loopbackAccepts(port_); }, std::chrono::seconds(5));
  }

  bool running() { return process_.running(); }
  pid_t group() const { return process_.group(); }
  int port() const { return port_; }
  const PeerOptions& options() const { return options_; }
  const fs::path& folder() const { return folder_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string apiUrl() const { return origin() + "/gamedata/tavel/api/"; }

  // Every request so far, oldest first: method, path, query, headers, body (base64), form, files.
  std::vector<Json> journal() const {
    std::vector<Json> entries;
    locked("journal", [&] {
      std::ifstream in(folder_ / "journal.jsonl");
      for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_discarded()) entries.push_back(std::move(j));
      }
    });
    return entries;
  }
  static std::string body(const Json& entry) { return decodeBase64(entry.value("body", "")); }
  static std::string header(const Json& entry, const std::string& name) {
    for (auto& [k, v] : entry["headers"].items()) {
      if (k.size() != name.size()) continue;
      bool same = true;
      for (size_t i = 0; i < k.size(); ++i) same = same && std::tolower(k[i]) == std::tolower(name[i]);
      if (same) return v.get<std::string>();
    }
    return {};
  }

  // Replaces the scripted answers (see router.php).
  void script(const Json& answers) {
    locked("counts", [&] { writeAtomic(folder_ / "script.json", answers.dump()); });
  }

  void seed(const SeedMap& m) {
    locked("store", [&] {
      Json store = Json::object();
      std::ifstream in(folder_ / "store.json");
      if (in) store = Json::parse(in, nullptr, false);
      if (!store.is_object()) store = Json::object();
      if (!store.contains("next_seq")) store["next_seq"] = 1;
      if (!store.contains("maps") || !store["maps"].is_object()) store["maps"] = Json::object();
      const int seq = store["next_seq"].get<int>();
      store["next_seq"] = seq + 1;
      store["maps"][m.mapKey] = Json{{"map_key", m.mapKey}, {"name", m.name}, {"author", m.author},
                                     {"app_version", m.appVersion}, {"json_layout", m.jsonLayout},
                                     {"scene_item", m.sceneItem}, {"player_id", m.playerId},
                                     {"downloads", m.downloads}, {"rating_sum", m.ratingSum},
                                     {"rating_count", m.ratingCount}, {"created_at", m.createdAt},
                                     {"seq", seq}, {"ready", m.ready}, {"has_terrain", !m.terrain.empty()},
                                     {"has_thumbnail", !m.thumbnail.empty()}};
      fs::create_directories(folder_ / "terrain");
      fs::create_directories(folder_ / "thumbnails");
      if (!m.terrain.empty()) writeAtomic(folder_ / "terrain" / (m.mapKey + ".bin"), m.terrain);
      if (!m.thumbnail.empty()) writeAtomic(folder_ / "thumbnails" / (m.mapKey + ".jpg"), m.thumbnail);
      writeAtomic(folder_ / "store.json", store.dump());
    });
  }

  // The stored record of a map, or null.
  Json stored(const std::string& mapKey) const {
    Json record;
    locked("store", [&] {
      std::ifstream in(folder_ / "store.json");
      if (!in) return;
      Json store = Json::parse(in, nullptr, false);
      if (store.is_object() && store["maps"].contains(mapKey)) record = store["maps"][mapKey];
    });
    return record;
  }

  std::string log() const {
    std::ifstream in(folder_ / "peer.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  template <class F>
  void locked(const char* name, F&& fn) const {
    const int fd = ::open((folder_ / (std::string(name) + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    fn();
    if (fd >= 0) ::close(fd);
  }
  static void writeAtomic(const fs::path& file, const std::string& bytes) {
    const fs::path tmp = file.string() + ".tmp-test";
    {
      std::ofstream out(tmp, std::ios::binary);
      out << bytes;
    }
    fs::rename(tmp, file);
  }

  PeerOptions options_;
  fs::path folder_;
  int port_ = 0;
  ServerProcess process_;
};

// A test with one running peer.
class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(peer.start(), "") << "the loopback peer did not start"; }
  PeerServer peer;
};

}  // namespace wwtest
