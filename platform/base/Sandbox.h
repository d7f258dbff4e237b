#pragma once
// The application's sandbox: one home folder holding Documents, Library/Caches,
// Library/Preferences and tmp, as on the phone. The program keeps it under the
// user's data folder; tests point it at a fresh temporary folder.

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class Sandbox {
public:
    // The home folder; created on first use. Default: $XDG_DATA_HOME/krm/home
    // (~/.local/share/krm/home).
    static std::string home();
    static void setHome(const std::string& path);
    // Makes a new empty folder under the system's temp folder and uses it as home. Answers it.
    static std::string useTemporaryHome();
    // Changes each time the home changes, so that singletons tied to files can tell.
    static std::uint64_t generation();

    static std::string documents();           // home/Documents
    static std::string library();             // home/Library
    static std::string caches();              // home/Library/Caches
    static std::string preferences();         // home/Library/Preferences
    static std::string tmp();                 // home/tmp
    // Empties tmp as the phone does for an application that is not running:
    // every entry goes, except files a running process still uses. A process
    // names what it keeps there "<name>-<its id>-<rest>" (the movie buffers do).
    // Answers how many entries were removed.
    static int clearTemporaryFolder();
    // Removes the temporary files that a run killed while it replaced a file
    // in Library left behind (files::writeAtomically's, named with the id of
    // a process that no longer runs): the preferences, the credential store,
    // the device identifier. Library/Caches is the caches' own. Answers how
    // many files were removed.
    static int removeLeftoverWrites();
    // home joined with a relative path ("Documents/DownLoad/temp"); the folder is not created.
    static std::string path(std::string_view relative);
    // Creates a folder with its missing parents; answers whether it exists afterwards.
    static bool createDirectory(const std::string& path);
};

}  // namespace base
