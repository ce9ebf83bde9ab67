/*
 * Reads and writes whole files through POSIX calls and wraps std::filesystem queries so that
 * errors come back as values. Each write passes through stage, which fills and syncs a temporary,
 * and then commit, which renames it over the target. The one-call writers run both at once, while
 * stageFile and commitStagedFile let a caller prepare several files before replacing the first. A
 * fault hook, shared by the whole process, can make the steps of either half fail.
 */
#include "engine/io/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace eng::io {

namespace fs = std::filesystem;

namespace {

// Shared by stage, which builds temporary names from it, and listFiles, which hides names that
// start with it.
constexpr std::string_view kTempPrefix = ".wwtmp-";

AtomicWriteFault& faultHook() {
  static AtomicWriteFault hook;
  return hook;
}

// The hook is tested first because calling an empty std::function throws.
bool injected(AtomicWriteStep step, const Path& target) {
  const auto& hook = faultHook();
  return hook && hook(step, target);
}

void setError(std::string* error, const Path& path, std::string_view what, const std::string& reason) {
  if (!error) return;
  *error = std::string(what) + " '" + path.string() + "': " + reason;
}

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Reads a whole file with plain POSIX calls, so a folder or a device given by mistake fails cleanly.
template <typename Out>
bool readAll(const Path& path, Out& out, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    setError(error, path, "cannot open", errnoText(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    ::close(fd);
    setError(error, path, "cannot read", S_ISDIR(st.st_mode) ? "is a folder" : errnoText(err ? err : EINVAL));
    return false;
  }
  out.clear();
  // The size is only a hint for the allocation. The loop below reads until read returns 0, so a
  // file that grows in the meantime is still read to its end.
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so the same read is tried again.
      if (errno == EINTR) continue;
      // Saved before close, which may overwrite errno.
      const int err = errno;
      ::close(fd);
      setError(error, path, "cannot read", errnoText(err));
      return false;
    }
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return true;
}

// write may accept only part of the data, so the loop carries on from where it stopped: if 60 of
// 100 bytes are taken, the next call offers the last 40. On false, errno still holds the reason
// for the caller.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced does not undo a write that happened.
void syncFolder(const Path& folder) {
  // A target given as a bare file name has an empty parent path, which means the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes and syncs a temporary beside the target; the target is not touched.
bool stage(const Path& target, const char* data, std::size_t size, Path& temp, std::string* error) {
  // Shared by all threads, so two of them staging at once get different numbers; the process id in
  // the name keeps separate processes apart.
  static std::atomic<unsigned> counter{0};
  const Path folder = target.parent_path();
  if (target.filename().empty()) {
    setError(error, target, "cannot write", "no file name");
    return false;
  }

  struct stat old {};
  // The old mode is remembered here because the temporary is a new file and would otherwise
  // replace the target with default permissions.
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) {
    setError(error, target, "cannot write", "is a folder");
    return false;
  }

  // The temporary's name does not carry the target's, so a long target name cannot push it past the limit.
  int fd = -1;
  int err = 0;
  if (injected(AtomicWriteStep::Open, target)) {
    err = EACCES;
  } else {
    // O_EXCL refuses a name that already exists, such as a leftover from an earlier process with
    // the same id. Only that case is retried, with the next number, up to 16 times; other errors
    // end the loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
      // The temporary sits in the target's own folder because rename cannot move a file across
      // file systems.
      temp = folder / (std::string(kTempPrefix) + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)));
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      err = fd < 0 ? errno : 0;
      if (fd < 0 && err != EEXIST) break;
    }
  }
  if (fd < 0) {
    setError(error, target, "cannot write", "temporary file: " + errnoText(err));
    return false;
  }

  // Common exit for failures once the temporary exists: closes it if still open, removes it and
  // reports the step. The error number is passed as an argument, so it is captured before close
  // and unlink can change errno.
  auto fail = [&](std::string_view step, int e) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    setError(error, target, "cannot write", std::string(step) + ": " + errnoText(e));
    return false;
  };

  if (injected(AtomicWriteStep::Write, target)) return fail("write", ENOSPC);
  if (!writeAll(fd, data, size)) return fail("write", errno);
  // The mode given to open is cut by the umask, so the old permission bits are set explicitly.
  if (replacing) ::fchmod(fd, old.st_mode & 07777);
  if (injected(AtomicWriteStep::Sync, target)) return fail("sync", EIO);
  // The data must reach storage before commit renames the file; otherwise a crash could leave the
  // new name on incomplete contents.
  if (::fsync(fd) != 0) return fail("sync", errno);
  const int closed = ::close(fd);
  // Marks the descriptor as gone so that fail does not close it a second time, when its number
  // might already belong to another file.
  fd = -1;
  if (closed != 0) return fail("close", errno);
  return true;
}

// Consumes the temporary either way: it becomes the target or is removed, so the staged path must
// not be used again after a failure.
bool commit(const Path& temp, const Path& target, std::string* error) {
  int err = 0;
  if (injected(AtomicWriteStep::Rename, target))
    err = EIO;
  else if (::rename(temp.c_str(), target.c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    setError(error, target, "cannot write", "rename: " + errnoText(err));
    return false;
  }
  syncFolder(target.parent_path());
  return true;
}

bool atomicWrite(const Path& target, const char* data, std::size_t size, std::string* error) {
  Path temp;
  return stage(target, data, size, temp, error) && commit(temp, target, error);
}

}  // namespace

bool exists(const Path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool isFile(const Path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool isFolder(const Path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool createFolder(const Path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // Asks for the final state because create_directories returns false when the folder already
  // existed.
  return isFolder(path);
}

bool deleteFile(const Path& path) {
  std::error_code ec;
  // Looks at the link itself rather than what it points to, so a symbolic link to a folder counts
  // as a removable file and its target stays.
  const auto st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st) || fs::is_directory(st)) return false;
  return fs::remove(path, ec) && !ec;
}

std::optional<std::string> readText(const Path& path, std::string* error) {
  std::string text;
  if (!readAll(path, text, error)) return std::nullopt;
  // A file holding nothing but the mark gives an empty string, not a failure.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

std::optional<Bytes> readBytes(const Path& path, std::string* error) {
  Bytes bytes;
  if (!readAll(path, bytes, error)) return std::nullopt;
  return bytes;
}

bool writeText(const Path& path, std::string_view text, std::string* error) {
  return writeFileAtomic(path, text, error);
}

bool writeBytes(const Path& path, const Bytes& bytes, std::string* error) {
  return writeFileAtomic(path, bytes, error);
}

bool writeFileAtomic(const Path& path, std::string_view bytes, std::string* error) {
  return atomicWrite(path, bytes.data(), bytes.size(), error);
}

bool writeFileAtomic(const Path& path, const Bytes& bytes, std::string* error) {
  return atomicWrite(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), error);
}

std::optional<Path> stageFile(const Path& target, std::string_view bytes, std::string* error) {
  Path temp;
  if (!stage(target, bytes.data(), bytes.size(), temp, error)) return std::nullopt;
  return temp;
}

std::optional<Path> stageFile(const Path& target, const Bytes& bytes, std::string* error) {
  Path temp;
  if (!stage(target, reinterpret_cast<const char*>(bytes.data()), bytes.size(), temp, error)) return std::nullopt;
  return temp;
}

bool commitStagedFile(const Path& staged, const Path& target, std::string* error) {
  return commit(staged, target, error);
}

void discardStagedFile(const Path& staged) {
  if (!staged.empty()) ::unlink(staged.c_str());
}

std::vector<Path> listFiles(const Path& folder) {
  std::vector<Path> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // An error while stepping ends the loop, and the files found so far are still returned.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (!it->is_regular_file(fec)) continue;
    const std::string name = it->path().filename().string();
    if (name.compare(0, kTempPrefix.size(), kTempPrefix) == 0) continue;
    files.push_back(it->path());
  }
  // Byte order puts "10.txt" before "9.txt" and "B" before "a".
  std::sort(files.begin(), files.end(),
            [](const Path& a, const Path& b) { return a.filename().string() < b.filename().string(); });
  return files;
}

// The hook is not locked, so swap it only while no other thread is writing files. Passing the
// returned hook back in restores the earlier state.
AtomicWriteFault setAtomicWriteFault(AtomicWriteFault fault) {
  return std::exchange(faultHook(), std::move(fault));
}

}  // namespace eng::io
