#pragma once
// The download records' part of the launch: moving files of the older layout
// into the current folders, re-reading the sizes of partial files, and
// resuming (on Wi-Fi) or pausing (otherwise) the downloads the last run left
// unfinished. The application delegate runs these through its hooks.

class LaunchDownloads {
public:
    // Asks the download engine to move every download's file, newest first.
    // A move that fails keeps the file and its record; answers whether all moved.
    static bool moveOldLayoutDownloads();
    // Every unfinished download (state not 3) takes the size of its partial
    // file when that is not 0; saved with the next save of the store.
    static void rereadPartialSizes();
    // Running downloads first, then waiting ones, newest first, are handed to
    // the download engine again; one without its MV is paused. Saves.
    static void resumeUnfinishedDownloads();
    // Running and waiting downloads become paused. Saves.
    static void pauseUnfinishedDownloads();
};
