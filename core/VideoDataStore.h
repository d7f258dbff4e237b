#pragma once
// The store stack of the "VideoData" model: the model with its entities, the
// store file "Documents/VideoData.sqlite", and the one context the product
// uses on the main run loop. The application delegate's store operations and
// CoreDataObject both reach the store through here.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"
#include "store/Context.h"

class VideoDataStore {
public:
    // The "VideoData" model: VideoInfo, DownVideo, RecentlyVideo and the
    // earlier version's StoreVideo, FavoritesList, PlayVideoList,
    // UserPlayVideoList and ListVideo.
    static std::shared_ptr<const store::Model> model();
    // home/Documents/VideoData.sqlite of the current sandbox.
    static std::string defaultPath();

    // Opens the store at path. A file that cannot be opened as a store is
    // moved aside (kept beside it as "<name>.damaged-<time>") and a fresh
    // store is made in its place; both are logged. A file that is only locked
    // or unreadable for now is left alone. Null when no store can be opened.
    static std::shared_ptr<store::Context> open(const std::string& path);

    // The product's context, opened at defaultPath() on first use (again after the sandbox changed).
    static std::shared_ptr<store::Context> sharedContext();
    // The shared context if it is open, without opening it.
    static std::shared_ptr<store::Context> openedContext();
    // Saves the shared context when it has changes; a failure is logged ("Unresolved error %s, %s").
    static bool saveContext();
    // Tests: closes the shared context (unsaved changes are dropped).
    static void resetForTesting();

    // Server values to stored fields and back: numbers, text, booleans (as
    // 0/1) and dates (seconds) are kept; containers and data become null.
    static store::Field toField(const base::Value& v);
    static base::Value toValue(const store::Field& f);
    // Pairs of (record field, dictionary key).
    using KeyMap = std::vector<std::pair<const char*, const char*>>;
    // Each field from its key; a missing key empties the field. A non-dictionary does nothing.
    static void setFieldsFromDict(store::ManagedObject& object, const KeyMap& keys, const base::Value& dict);
    // A new dictionary of the fields that are set.
    static base::Value dictFromFields(const store::ManagedObject& object, const KeyMap& keys);
};
