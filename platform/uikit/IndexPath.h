#pragma once
// A row's position: section and row. IndexPath::none() (both -1) stands for "no row".

#include <compare>
#include <string>

namespace uikit {

struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath make(int row, int section) { return {section, row}; }
    static IndexPath none() { return {-1, -1}; }
    bool isNone() const { return section < 0 || row < 0; }
    auto operator<=>(const IndexPath&) const = default;
    std::string describe() const { return "[" + std::to_string(section) + "," + std::to_string(row) + "]"; }
};

}  // namespace uikit
