/*
 * Least-recently-used map: entries_ holds address and image pairs, most recent first, and index_
 * maps each address to its list node, so get, put and remove need no scan of the list.
 */
#include "core/ImageMemoryCache.h"

uikit::ImagePtr ImageMemoryCache::get(const std::string& url) {
    auto it = index_.find(url);
    if (it == index_.end()) return nullptr;
    // splice moves the node to the front without invalidating the iterator kept in index_.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->second;
}

void ImageMemoryCache::put(const std::string& url, uikit::ImagePtr image) {
    if (capacity_ == 0 || !image) return;
    if (auto it = index_.find(url); it != index_.end()) {
        it->second->second = std::move(image);
        entries_.splice(entries_.begin(), entries_, it->second);
        return;
    }
    entries_.emplace_front(url, std::move(image));
    index_[url] = entries_.begin();
    while (entries_.size() > capacity_) {
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

void ImageMemoryCache::remove(const std::string& url) {
    auto it = index_.find(url);
    if (it == index_.end()) return;
    entries_.erase(it->second);
    index_.erase(it);
}

void ImageMemoryCache::clear() {
    entries_.clear();
    index_.clear();
}
