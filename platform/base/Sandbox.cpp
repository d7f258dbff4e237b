/*
 * Keeps the sandbox home path in a mutex-guarded global, chosen on first use from XDG_DATA_HOME,
 * then HOME, then the system temp folder. A generation counter rises whenever setHome really
 * changes that path. Each folder accessor joins a fixed relative path to home() and creates the
 * folder on every call. The two cleanup routines first list their candidates, then delete the ones
 * whose name carries the id of a process that kill(pid, 0) no longer finds.
 */
#include "base/Sandbox.h"

#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "base/Files.h"

namespace base {

namespace {

std::mutex gMutex;
std::string gHome;
// Starts at 1, so a holder that keeps 0 as "never looked" always sees a difference on its first
// call; UserDefaults' slot works that way.
std::uint64_t gGeneration = 1;

std::string defaultHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/krm/home";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/krm/home";
    return (std::filesystem::temp_directory_path() / "krm-home").string();
}

// The process id a temporary file's name carries ("movie-1234-2.buffer"), 0 when none.
long processOfName(const std::string& name) {
    // Example: "movie-1234-2.buffer" has its dash at 5 and digits up to index 10, where a second
    // dash follows, so it answers 1234. "movie-1234" (no dash after the digits), "movie--2" (no
    // digits) or a run of more than nine digits all answer 0.
    const size_t dash = name.find('-');
    if (dash == std::string::npos) return 0;
    size_t end = dash + 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    if (end == dash + 1 || end - dash > 10 || end >= name.size() || name[end] != '-') return 0;
    return std::strtol(name.c_str() + dash + 1, nullptr, 10);
}

// EPERM means the process exists but belongs to someone else, so it still counts as running. A pid
// of 0 or below is never probed, because kill() with those values addresses process groups.
bool isRunning(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

std::string under(const char* relative) {
    std::string p = Sandbox::home() + "/" + relative;
    files::createDirectories(p);
    return p;
}

}  // namespace

std::string Sandbox::home() {
    std::string h;
    {
        std::lock_guard lock(gMutex);
        // The default is resolved once under the lock; the folder is created outside it, so a slow
        // file system does not hold other threads.
        if (gHome.empty()) gHome = defaultHome();
        h = gHome;
    }
    files::createDirectories(h);
    return h;
}

void Sandbox::setHome(const std::string& path) {
    // Normalising first makes "a/b/", "a/./b" and "a/b" one path, so that giving the same folder
    // again does not raise the generation.
    std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    // Only this user may enter the home, even one an earlier run made more open.
    files::createDirectories(absolute);
    ::chmod(absolute.c_str(), 0700);
    std::lock_guard lock(gMutex);
    // Only a real change of path raises the generation, so singletons keyed on it are rebuilt only
    // when the home moved.
    if (absolute != gHome) ++gGeneration;
    gHome = absolute;
}

std::string Sandbox::useTemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "krm-home-XXXXXX").string();
    // When mkdtemp fails, a fixed folder name under the temp folder is used instead; that folder
    // is not new and may still hold files from an earlier run.
    if (!::mkdtemp(pattern.data())) pattern = (std::filesystem::temp_directory_path() / "krm-home").string();
    setHome(pattern);
    return home();
}

std::uint64_t Sandbox::generation() {
    std::lock_guard lock(gMutex);
    return gGeneration;
}

std::string Sandbox::documents() { return under("Documents"); }
std::string Sandbox::library() { return under("Library"); }
std::string Sandbox::caches() { return under("Library/Caches"); }
std::string Sandbox::preferences() { return under("Library/Preferences"); }
std::string Sandbox::tmp() { return under("tmp"); }

int Sandbox::clearTemporaryFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    std::vector<fs::path> entries;
    // Entries are gathered before any removal, so deleting never disturbs the iteration. A listing
    // error ends the loop quietly, and the entries gathered so far are still handled.
    for (fs::directory_iterator it(tmp(), ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    for (const auto& entry : entries) {
        // A name that carries no process id gives 0, which never counts as running, so such
        // entries are always removed.
        if (isRunning(processOfName(entry.filename().string()))) continue;
        // A link goes, never what it points at.
        if (fs::remove_all(entry, ec) > 0 && !ec) ++removed;
    }
    return removed;
}

int Sandbox::removeLeftoverWrites() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path cachesFolder = Sandbox::caches();
    std::vector<fs::path> left;
    for (fs::recursive_directory_iterator it(library(), fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Library/Caches is skipped with its whole subtree, so cache files that happen to have the
        // same name shape are never touched here.
        if (it->path() == cachesFolder) {
            it.disable_recursion_pending();
            continue;
        }
        // Only plain files are candidates; links and folders are left alone.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const long pid = files::atomicWriteProcess(it->path().filename().string());
        if (pid > 0 && !isRunning(pid)) left.push_back(it->path());
    }
    int removed = 0;
    for (const auto& p : left)
        if (fs::remove(p, ec) && !ec) ++removed;
    return removed;
}

std::string Sandbox::path(std::string_view relative) {
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    return home() + "/" + std::string(relative);
}

bool Sandbox::createDirectory(const std::string& path) { return files::createDirectories(path); }

}  // namespace base
