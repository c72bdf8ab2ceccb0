// Whole-file reading and safe whole-file replacement for the settings folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvel::storage {

// read_file(): the whole content of `path` as bytes. Throws std::system_error
// when the file cannot be opened or read (a missing file included).
[[nodiscard]] std::string read_file(const std::filesystem::path& path);

// try_read_file(): as read_file(), but std::nullopt on any failure.
[[nodiscard]] std::optional<std::string> try_read_file(const std::filesystem::path& path);

// file_exists(): true when `path` names something that exists; a symbolic link
// to nothing counts as missing. Throws std::system_error when the test itself
// fails (for example a folder on the way that cannot be searched).
[[nodiscard]] bool file_exists(const std::filesystem::path& path);

// replace_file(): makes `content` the whole content of `path`, safely: writes a
// temporary file in the same folder, flushes it to disk and renames it over the
// old file, so the file is always whole, old or new. When `path` is a symbolic
// link the file it points to is replaced and the link stays. An existing file
// keeps its permission bits; a new one gets 0666 less the umask. An existing
// file that the process may not write (a read-only file, for anyone but root)
// is refused with EACCES, as opening it for writing would be. Throws
// std::system_error naming the failed step; the old file is then untouched and
// no temporary file is left.
// The temporary file is named ".NAME.PID.RANDOM.tmp" (NAME the file's name,
// PID this process). A save killed before its rename leaves it behind; each
// successful replacement removes those of the same file that it can prove
// stale: exactly that name pattern, a plain file, no process of that PID, and
// no live process holding the writer's lock on it. Anything else stays.
void replace_file(const std::filesystem::path& path, std::string_view content);

// make_folder(): creates the single folder `path` (parents are not created).
// An existing folder, or a symbolic link to one, is fine. Throws
// std::system_error when anything else stands there or the creation fails.
void make_folder(const std::filesystem::path& path);

}  // namespace quorvel::storage
