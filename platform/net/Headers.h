#pragma once
// Reply and request headers, looked up without regard to case.

#include <map>
#include <string>
#include <string_view>

namespace net {

struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// A name seen twice keeps both values joined with ", " (as HTTP allows).
class Headers {
public:
    using Map = std::map<std::string, std::string, CaseInsensitiveLess>;

    void add(const std::string& name, const std::string& value);  // joins a repeated name
    void set(const std::string& name, const std::string& value);  // replaces
    void remove(std::string_view name);
    bool has(std::string_view name) const;
    // The value, or "" when absent.
    std::string get(std::string_view name) const;
    const Map& all() const { return map_; }
    bool empty() const { return map_.empty(); }
    size_t size() const { return map_.size(); }
    void clear() { map_.clear(); }

private:
    Map map_;
};

// The "charset" parameter of a Content-Type value, lower-cased; "" when none.
std::string charsetOf(std::string_view contentType);

}  // namespace net
