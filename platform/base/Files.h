#pragma once
// Small file helpers shared by the stores of the base layer: whole-file reads
// and crash-safe replacement of a file (temp file, fsync, rename).

#include <optional>
#include <string>
#include <string_view>

namespace base::files {

// The whole file, or nullopt when it cannot be read. Files above maxBytes are refused.
std::optional<std::string> read(const std::string& path, size_t maxBytes = 256u << 20);
// Replaces path with bytes so that a reader sees either the old or the new
// file, never a torn one: writes a temp file beside it, fsyncs, renames, and
// fsyncs the folder. The file gets the given permission bits (by default only
// its owner may read it). Answers success.
bool writeAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0600);
// The id of the process whose writeAtomically made a temporary file of this
// name ("NAME.tmp-PID-N"), which stays behind when the process is killed
// before the rename; 0 for a name of any other form.
long atomicWriteProcess(std::string_view fileName);
// Writes the file in place (created with the given permission bits, truncated
// when it exists); a reader may see it half-written. Answers success.
bool write(const std::string& path, std::string_view bytes, unsigned mode = 0600);
// Creates the folder and its missing parents (by default only their owner may
// enter them); answers whether it exists afterwards.
bool createDirectories(const std::string& path, unsigned mode = 0700);
bool exists(const std::string& path);
bool remove(const std::string& path);

}  // namespace base::files
