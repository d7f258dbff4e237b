#pragma once
// Loading objects from interface files ("nibs"). There are no interface files
// on this platform: a nib is registered by name as a function that builds its
// top-level objects, and cellForNibName answers the first of them that is of
// the class asked for.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/View.h"

class PublicTool {
public:
    using NibLoader = std::function<std::vector<std::shared_ptr<uikit::Responder>>()>;

    static void registerNib(const std::string& nibName, NibLoader loader);
    static void unregisterNib(const std::string& nibName);

    // The first top-level object of the nib that is a T, or null (also for an unknown nib).
    template <class T>
    static std::shared_ptr<T> cellForNibName(const std::string& nibName) {
        for (auto& object : loadNib(nibName))
            if (auto t = std::dynamic_pointer_cast<T>(object)) return t;
        return nullptr;
    }

    static std::vector<std::shared_ptr<uikit::Responder>> loadNib(const std::string& nibName);
};
