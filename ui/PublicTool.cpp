/*
 * Keeps a name-to-loader table for nibs: loadNib runs the loader registered under a name, and an
 * unknown name or an empty loader gives an empty list.
 */
#include "ui/PublicTool.h"

#include <map>

namespace {
// A function-local static, so the table exists before its first use even when registration runs
// during other static initialisation.
std::map<std::string, PublicTool::NibLoader>& nibs() {
    static std::map<std::string, PublicTool::NibLoader> m;
    return m;
}
}  // namespace

void PublicTool::registerNib(const std::string& nibName, NibLoader loader) { nibs()[nibName] = std::move(loader); }

void PublicTool::unregisterNib(const std::string& nibName) { nibs().erase(nibName); }

std::vector<std::shared_ptr<uikit::Responder>> PublicTool::loadNib(const std::string& nibName) {
    auto it = nibs().find(nibName);
    if (it == nibs().end() || !it->second) return {};
    return it->second();
}
