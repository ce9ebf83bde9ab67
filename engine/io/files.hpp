#pragma once
// Whole-file operations on the local file system. Every failure is a return value: nothing here throws or
// logs, and a failed write leaves whatever was at the target before. Where a reason helps, an optional
// `error` receives it in one line (the path and the system's message).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::io {

using Path = std::filesystem::path;
using Bytes = std::vector<std::uint8_t>;

// True when anything (file or folder) is at the path.
bool exists(const Path& path);
bool isFile(const Path& path);
bool isFolder(const Path& path);

// Creates the folder and any missing parents. True when a folder is there afterwards (also when it already was).
bool createFolder(const Path& path);

// Removes one file. False when there was no file to remove (folders are never removed) or removal failed.
bool deleteFile(const Path& path);

// The whole file as text. UTF-8 is read as is; a leading UTF-8 byte-order mark is dropped.
std::optional<std::string> readText(const Path& path, std::string* error = nullptr);
std::optional<Bytes> readBytes(const Path& path, std::string* error = nullptr);

// Whole-file writes, both through writeFileAtomic. Text is written as given, with no byte-order mark.
bool writeText(const Path& path, std::string_view text, std::string* error = nullptr);
bool writeBytes(const Path& path, const Bytes& bytes, std::string* error = nullptr);

// Writes a temporary file in the target's folder, syncs it to storage, then renames it over the target, so
// a reader or a crash sees either the old file or the whole new one. On failure the target is untouched, the
// temporary is removed and the result is false. The folder must exist. A new file gets mode 0666 less the
// umask; a replaced file keeps its mode.
bool writeFileAtomic(const Path& path, std::string_view bytes, std::string* error = nullptr);
bool writeFileAtomic(const Path& path, const Bytes& bytes, std::string* error = nullptr);

// writeFileAtomic in two halves, for files that must be replaced together: stageFile writes and syncs the
// temporary beside the target (the target untouched) and gives its path; commitStagedFile renames it over
// the target (the temporary removed when that fails); discardStagedFile drops a temporary not committed.
std::optional<Path> stageFile(const Path& target, std::string_view bytes, std::string* error = nullptr);
std::optional<Path> stageFile(const Path& target, const Bytes& bytes, std::string* error = nullptr);
bool commitStagedFile(const Path& staged, const Path& target, std::string* error = nullptr);
void discardStagedFile(const Path& staged);

// The regular files directly in a folder (not its sub-folders), as full paths sorted by file name (byte
// order), so listings are the same on every machine. A missing or unreadable folder lists nothing. Leftover
// temporaries of an interrupted writeFileAtomic are not listed.
std::vector<Path> listFiles(const Path& folder);

// Steps of writeFileAtomic, in order.
enum class AtomicWriteStep { Open, Write, Sync, Rename };

// Test hook: called before each step of writeFileAtomic; returning true makes that step fail as if the
// system had refused it. An empty function removes the hook. Returns the previous hook.
using AtomicWriteFault = std::function<bool(AtomicWriteStep step, const Path& target)>;
AtomicWriteFault setAtomicWriteFault(AtomicWriteFault fault);

}  // namespace eng::io
