#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "base/Random.h"

namespace base::files {

std::optional<std::string> read(const std::string& path, size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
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

bool writeAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (!folder.empty() && !createDirectories(folder.string())) return false;
    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(Random::secureUInt64());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    int dirfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return true;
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
    if (std::filesystem::is_directory(p, ec)) return true;
    // Create one level at a time so each new folder gets the asked mode.
    std::filesystem::path built;
    for (const auto& part : p) {
        built /= part;
        if (std::filesystem::is_directory(built, ec)) continue;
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
    return std::filesystem::remove(path, ec);
}

}  // namespace base::files
