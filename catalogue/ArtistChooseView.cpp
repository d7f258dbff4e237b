/*
 * Builds the artist finder's three-wheel picker from a factory registered under the interface
 * file's name, fills its columns from the bundle's property list, and serves them to the picker as
 * its data source and delegate. initWithDelegate registers the factory once, loads the view, reads
 * the columns, and only then wires and reloads the picker. The three column arrays are the state
 * every picker callback reads through column(). The chosen entries live in a lazily made
 * ArtistChoose that both selectEntries and didSelectRow update; only didSelectRow also tells the
 * delegate.
 */
#include "catalogue/ArtistChooseView.h"

#include "base/Bundle.h"
#include "ui/PublicTool.h"

using namespace uikit;

namespace {

// The interface file: the view with its picker, 216 high.
void registerInterfaceFile() {
    PublicTool::registerNib(ArtistChooseView::kNibName, [] {
        auto view = std::make_shared<ArtistChooseView>(Rect{0, 0, 320, PickerView::kHeight});
        view->artistPicker = std::make_shared<PickerView>(Rect{0, 0, 320, PickerView::kHeight});
        view->artistPicker->setShowsSelectionIndicator(true);
        view->addSubview(view->artistPicker);
        return std::vector<std::shared_ptr<Responder>>{view};
    });
}

// The column's texts; an empty array for anything else.
base::Value columnOf(const base::Value& list, size_t item, const char* key) {
    // The item index is the column's position in the plist array: types at 0, name at 1, place at
    // 2. A short or non-array list gives a null value, which is replaced by an empty array so the
    // wheel counts zero rows.
    base::Value column = list.isArray() && item < list.size() ? list[item].arrayValue(key) : base::Value();
    return column.isArray() ? column : base::Value::array();
}

}  // namespace

std::shared_ptr<ArtistChooseView> ArtistChooseView::initWithDelegate(const std::shared_ptr<ArtistChosseViewDelegate>& delegate) {
    // The static initializer runs the registration once per process, before the first
    // cellForNibName lookup needs the factory.
    static const bool registered = (registerInterfaceFile(), true);
    (void)registered;
    auto view = PublicTool::cellForNibName<ArtistChooseView>(kNibName);
    if (!view) return nullptr;
    view->setDelegate(delegate);
    // The columns must be read before the picker gets its data source and reloads, or it would
    // count zero rows in every wheel.
    view->readPropertyList();
    if (view->artistPicker) {
        view->artistPicker->setDataSource(view);
        view->artistPicker->setDelegate(view);
        view->artistPicker->reloadAllComponents();
    }
    return view;
}

void ArtistChooseView::readPropertyList() {
    artistMessageAry = base::Bundle::plist(kPropertyList);
    typesAry = columnOf(artistMessageAry, 0, "types");
    nameAry = columnOf(artistMessageAry, 1, "name");
    placeAry = columnOf(artistMessageAry, 2, "place");
}

const base::Value* ArtistChooseView::column(int component) const {
    switch (component) {
    case 0: return &typesAry;
    case 1: return &nameAry;
    case 2: return &placeAry;
    default: return nullptr;
    }
}

ArtistChoose& ArtistChooseView::artistChoose() {
    if (!artistChoose_) {
        // An empty column gives an empty string; for example, a missing "place" column yields
        // {first type, first name, ""}.
        auto first = [](const base::Value& c) { return c.empty() ? std::string() : c[0].stringValue(); };
        artistChoose_ = ArtistChoose{first(typesAry), first(nameAry), first(placeAry)};
    }
    return *artistChoose_;
}

void ArtistChooseView::selectEntries(const ArtistChoose& entries) {
    // Making the choice first means a wheel left unmatched below keeps its first-entry default.
    ArtistChoose& choose = artistChoose();
    const std::pair<const std::string*, std::string*> wanted[kComponents] = {
        {&entries.type, &choose.type}, {&entries.name, &choose.name}, {&entries.place, &choose.place}};
    for (int component = 0; component < kComponents; ++component) {
        const base::Value* c = column(component);
        const auto& [entry, shown] = wanted[component];
        // A skipped wheel keeps whatever entry was stored for it before.
        if (!c || entry->empty()) continue;
        for (size_t row = 0; row < c->size(); ++row) {
            if ((*c)[row].stringValue() != *entry) continue;
            if (artistPicker) artistPicker->selectRow(static_cast<int>(row), component, false);
            *shown = *entry;
            break;
        }
    }
}

int ArtistChooseView::numberOfRowsInComponent(PickerView&, int component) {
    const base::Value* c = column(component);
    return c ? static_cast<int>(c->size()) : 0;
}

std::optional<std::string> ArtistChooseView::titleForRow(PickerView&, int row, int component) {
    const base::Value* c = column(component);
    // An out-of-range row gets an empty title rather than std::nullopt.
    if (!c || row < 0 || static_cast<size_t>(row) >= c->size()) return std::string();
    return (*c)[static_cast<size_t>(row)].stringValue();
}

void ArtistChooseView::didSelectRow(PickerView&, int row, int component) {
    const base::Value* c = column(component);
    if (!c || row < 0 || static_cast<size_t>(row) >= c->size()) return;
    const std::string entry = (*c)[static_cast<size_t>(row)].stringValue();
    ArtistChoose& choose = artistChoose();
    if (component == 0) choose.type = entry;
    if (component == 1) choose.name = entry;
    if (component == 2) choose.place = entry;
    // The delegate is held weakly, so nothing is reported once it has gone.
    if (auto d = delegate()) d->pickerDidChangeStatus(*this);
}
