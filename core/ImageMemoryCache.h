#pragma once
// Decoded images kept in memory by address, the most recently used last to go.

#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "uikit/Image.h"

class ImageMemoryCache {
public:
    explicit ImageMemoryCache(size_t capacity) : capacity_(capacity) {}

    // The image, made the most recently used; null when absent.
    uikit::ImagePtr get(const std::string& url);
    // Adds or replaces; drops the least recently used beyond the capacity.
    void put(const std::string& url, uikit::ImagePtr image);
    void remove(const std::string& url);
    void clear();
    bool contains(const std::string& url) const { return index_.count(url) != 0; }
    size_t size() const { return entries_.size(); }
    size_t capacity() const { return capacity_; }

private:
    using Entry = std::pair<std::string, uikit::ImagePtr>;
    size_t capacity_;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};
