/*
 * Keeps observers as shared entries in a list owned by a shared Impl. Each token is a Registration
 * holding a weak pointer to that Impl, so destroying a token after the centre is gone does
 * nothing. post copies the matching entries first and checks each one's removed flag before
 * calling it. Observers added during a post therefore wait for the next post, and those removed
 * meanwhile are skipped. reset marks every entry removed and empties the list.
 */
#include "base/NotificationCenter.h"

#include <algorithm>
#include <vector>

namespace base {

struct NotificationCenter::Impl {
    struct Entry {
        std::uint64_t id;
        std::string name;
        const void* object;
        std::function<void(const Notification&)> fn;
        // Set before the entry leaves the list, so a post still holding a copy skips it.
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        // Marked before erasing, because a post in progress may still hold the entry.
        for (auto& e : entries)
            if (e->id == id) e->removed = true;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e->id == id; }),
                      entries.end());
    }
};

namespace {

class Registration : public NotificationCenter::Observer {
public:
    Registration(std::weak_ptr<void> center, std::uint64_t id,
                 void (*remove)(const std::shared_ptr<void>&, std::uint64_t))
        : center_(std::move(center)), id_(id), remove_(remove) {}
    ~Registration() override {
        if (auto c = center_.lock()) remove_(c, id_);
    }

private:
    std::weak_ptr<void> center_;
    std::uint64_t id_;
    // A plain function pointer lets the token remove itself without knowing Impl's type; the
    // lambda in addObserver casts the pointer back.
    void (*remove_)(const std::shared_ptr<void>&, std::uint64_t);
};

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observer tokens held by static objects may outlive it otherwise.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::ObserverToken NotificationCenter::addObserver(const std::string& name,
                                                                  std::function<void(const Notification&)> fn,
                                                                  const void* object) {
    auto entry = std::make_shared<Impl::Entry>();
    // Ids only grow within a centre, so a token removes only its own entry.
    entry->id = impl_->nextId++;
    entry->name = name;
    entry->object = object;
    entry->fn = std::move(fn);
    impl_->entries.push_back(entry);
    // The Impl is passed as shared_ptr<void> so that the token can hold it weakly.
    return std::make_unique<Registration>(std::static_pointer_cast<void>(impl_), entry->id,
                                          [](const std::shared_ptr<void>& c, std::uint64_t id) {
                                              static_cast<Impl*>(c.get())->remove(id);
                                          });
}

void NotificationCenter::post(const std::string& name, const void* object, Value userInfo) {
    Notification note{name, object, std::move(userInfo)};
    // Observers may add or remove observers while they run; one removed meanwhile is not called.
    std::vector<std::shared_ptr<Impl::Entry>> matching;
    // An entry with a null object matches every sender; otherwise only that exact sender.
    for (const auto& e : impl_->entries)
        if (e->name == name && (e->object == nullptr || e->object == object)) matching.push_back(e);
    auto keep = impl_;  // an observer may reset the centre
    // The entries in matching stay alive through their shared pointers even if the list drops them
    // meanwhile.
    for (const auto& e : matching)
        if (!e->removed && e->fn) e->fn(note);
}

void NotificationCenter::reset() {
    for (auto& e : impl_->entries) e->removed = true;
    // Moved out so the entries are released at the end of reset; tokens destroyed later find no id
    // to remove.
    auto old = std::move(impl_->entries);
    impl_->entries.clear();
}

}  // namespace base
