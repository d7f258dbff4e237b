/*
 * Provides whole-file reads with a size cap, in-place and atomic writes over POSIX calls, and
 * folder creation one level at a time. It also parses the temporary names that writeAtomically
 * leaves behind. writeAtomically builds its temp name from kTempMark, the process id and a random
 * number, and atomicWriteProcess reads that same form back, so the two must change together. Both
 * writers go through writeAll, which retries partial and interrupted writes.
 */
#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/Random.h"

namespace base::files {

std::optional<std::string> read(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg answers -1 when the size cannot be found; a size over maxBytes is refused before any
    // buffer is allocated.
    if (size < 0 || static_cast<size_t>(size) > maxBytes) return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string out(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(out.data(), size)) return std::nullopt;
    return out;
}

namespace {

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked; the loop advances by what it took and retries
        // after EINTR.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

constexpr std::string_view kTempMark = ".tmp-";

bool writeAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    // Missing parent folders are made with createDirectories' default mode 0700.
    if (!folder.empty() && !createDirectories(folder.string())) return false;
    std::string temp =
        path + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(Random::secureUInt64());
    // O_EXCL makes a name clash fail rather than write into another writer's file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // fchmod sets the mode exactly, since open's mode is reduced by the umask; fsync puts the data
    // on disk before the rename makes it visible.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // The file is closed even after a failed write, and a failing close also counts as failure.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable; a failure here does not change the
    // answer.
    int dirfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return true;
}

long atomicWriteProcess(std::string_view fileName) {
    const size_t mark = fileName.rfind(kTempMark);
    // A mark at position 0 leaves no file name before it.
    if (mark == std::string_view::npos || mark == 0) return 0;
    auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 20 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view rest = fileName.substr(mark + kTempMark.size());
    const size_t dash = rest.find('-');
    // Both parts must be digits, and the process id at most nine of them so strtol fits a long:
    // "prefs.tmp-4312-99" gives 4312.
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9)
        return 0;
    return std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
}

bool write(const std::string& path, std::string_view bytes, unsigned mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    return (::close(fd) == 0) && ok;
}

bool createDirectories(const std::string& path, unsigned mode) {
    std::error_code ec;
    std::filesystem::path p(path);
    // An existing folder is accepted without changing its mode.
    if (std::filesystem::is_directory(p, ec)) return true;
    // Create one level at a time so each new folder gets the asked mode.
    std::filesystem::path built;
    for (const auto& part : p) {
        built /= part;
        if (std::filesystem::is_directory(built, ec)) continue;
        // EEXIST also covers a level made meanwhile by someone else; a file of that name makes a
        // later level or the final check fail.
        if (::mkdir(built.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    return std::filesystem::is_directory(p, ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool remove(const std::string& path) {
    std::error_code ec;
    // Also answers false when nothing was there.
    return std::filesystem::remove(path, ec);
}

}  // namespace base::files
