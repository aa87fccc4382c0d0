// The persistent data folder and the two file operations the game needs: a bounded read
// and an atomic replacement. Errors come back as one-line reasons, never as exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::storage {

// The file `name` in the persistent data folder (`Engine::data_dir()`); empty when there is
// no data folder (tests, tools), in which case nothing is read or written. Storage knows
// nothing of the engine, so the engine's own loaders can read through it.
std::filesystem::path data_file(const std::filesystem::path& data_dir, std::string_view name);

// Creates the folder and its parents if they are missing.
bool ensure_folder(const std::filesystem::path& dir, std::string& err);

enum class ReadResult { ok, missing, failed };

// Reads a whole regular file of at most max_bytes. `missing` only when nothing exists at
// the path; anything else that stops the read is `failed` with the reason in err. A FIFO,
// device or folder at the path is refused without blocking.
ReadResult read_file(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& err,
                     size_t max_bytes);
// The same into a string: every file the game reads goes through this one reader.
ReadResult read_file(const std::filesystem::path& path, std::string& out, std::string& err,
                     size_t max_bytes);

// The most a content file (a scene, a prefab, a sprite, a sound list) may hold.
inline constexpr size_t kMaxContentBytes = size_t{64} << 20;

// Replaces the file so that a crash at any moment leaves either the old contents or the
// new ones: the bytes go to a temporary file in the same folder, which is flushed to
// disk, renamed over the old file, and then the folder itself is flushed. On failure the
// old file is untouched and err says why. Only a regular file is ever replaced (anything
// else at the path refuses the save), and the temporary file is always made afresh, never
// opened through whatever already is at its name.
bool write_file_atomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                       std::string& err);

// The temporary file write_file_atomic uses for `path`.
std::filesystem::path temp_path_for(const std::filesystem::path& path);

// Lets tests stop a save at the worst moment: called with the temporary file once it is
// written and flushed, before the rename. Returning false abandons the save there, the
// way a crash would (the temporary file stays behind, the rename never happens).
using BeforeRenameHook = std::function<bool(const std::filesystem::path& temp)>;
void set_before_rename_hook(BeforeRenameHook hook);

}  // namespace eng::storage
