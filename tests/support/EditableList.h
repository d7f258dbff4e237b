#pragma once
// An editable list on a real store of play-history entries, for the tests of
// the editable list base (CoreDataTableViewController) and of the screens it
// knows by class. The screen is any view controller class with a plain
// constructor, made the engine's EditTableViewDelegate here; it records what
// the engine tells it. Use inside a Harness (sandbox home, store reset).

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/CoreDataObject.h"
#include "core/RecentlyVideo.h"
#include "core/VideoInfo.h"
#include "ui/CoreDataTableViewController.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Image.h"
#include "uikit/Label.h"
#include "uikit/NavigationItem.h"

namespace krmtest {

// A screen class that is an edit delegate already (a library screen) is not
// made one twice: its operations are taken over here.
struct NoFurtherBase {};
template <class Base>
using EditDelegateBase =
    std::conditional_t<std::is_base_of_v<EditTableViewDelegate, Base>, NoFurtherBase, EditTableViewDelegate>;

template <class Base>
class EditableListScreen : public Base, public EditDelegateBase<Base> {
public:
    std::vector<long> counts;
    struct Commit {
        uikit::TableViewCellEditingStyle style;
        uikit::IndexPath ip;
    };
    std::vector<Commit> commits;
    std::vector<std::pair<uikit::IndexPath, uikit::IndexPath>> moves;
    bool answersEdits = true;

    void tableViewDataCount(uikit::TableView&, long n) override { counts.push_back(n); }
    bool answersCommitEditingTableViewStyle() const override { return answersEdits; }
    void tableViewCommitEditingTableViewStyle(uikit::TableView&, uikit::TableViewCellEditingStyle style,
                                              const uikit::IndexPath& ip) override {
        commits.push_back({style, ip});
    }
    bool answersMoveRowAtIndexPath() const override { return answersEdits; }
    void tableViewMoveRowAtIndexPath(uikit::TableView&, const uikit::IndexPath& from,
                                     const uikit::IndexPath& to) override {
        moves.emplace_back(from, to);
    }
};

// Fills each cell with its row's MV title, read from the rows the engine
// holds, so that a test can compare the rows shown with the rows held.
struct TitleCells : TableViewControlDelegate {
    std::weak_ptr<CoreDataTableViewController> engine;
    std::shared_ptr<uikit::TableViewCell> customTableView(uikit::TableView&, const uikit::IndexPath&) override {
        return std::make_shared<uikit::TableViewCell>(uikit::TableViewCellStyle::Default, "");
    }
    void customCell(const std::shared_ptr<uikit::TableViewCell>& cell, const uikit::IndexPath& ip) override {
        if (auto e = engine.lock())
            cell->textLabel()->setText(e->rowAtIndex(static_cast<size_t>(ip.row)).stringValue("recentlyVideo.videoTitle"));
    }
};

template <class Base>
struct EditableList {
    using Screen = EditableListScreen<Base>;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<uikit::TableView> table = std::make_shared<uikit::TableView>(uikit::Rect{0, 0, 320, 400});
    std::shared_ptr<CoreDataTableViewController> engine =
        CoreDataTableViewController::initWithTableView(table, 0);
    std::shared_ptr<store::FetchedResultsController> controller;
    std::shared_ptr<uikit::Button> editButton = std::make_shared<uikit::Button>();
    std::shared_ptr<uikit::Button> backButton = std::make_shared<uikit::Button>();

    // The history newest first, as the history screen shows it; none without a controller.
    explicit EditableList(bool withController = true) {
        editButton->setImage(uikit::Image::named("editButton"), uikit::ControlState::Normal);
        screen->navigationItem()->setRightBarButtonItem(uikit::BarButtonItem::withCustomView(editButton));
        screen->navigationItem()->setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(backButton));
        engine->isEdit = true;
        engine->setEditTableViewDelegate(screen);
        if (withController) {
            controller = store().queryResultsControllerByEntityName(RecentlyVideo::kEntityName, std::nullopt,
                                                                    "recentlyDate", false, engine);
            engine->setFetchedResultsController(controller);
            engine->setRecords(controller->fetchedObjects());
        }
        table->setDataSource(engine);
        table->setDelegate(engine);
        table->reloadData();
    }

    static CoreDataObject& store() { return *CoreDataObject::getInstance(); }

    // Cells that show their row's MV title (see TitleCells).
    std::shared_ptr<TitleCells> titleCells;
    void showTitles() {
        titleCells = std::make_shared<TitleCells>();
        titleCells->engine = engine;
        engine->setTableviewControlDelegate(titleCells);
        table->reloadData();
    }
    // The titles on the visible cells, top to bottom, joined by "|".
    std::string shownTitles() const {
        std::string out;
        for (const auto& ip : table->indexPathsForVisibleRows())
            out += (out.empty() ? "" : "|") + table->cellForRowAtIndexPath(ip)->textLabel()->text();
        return out;
    }
    // The titles of the rows held, as many as are visible.
    std::string heldTitles() const {
        std::string out;
        const auto visible = table->indexPathsForVisibleRows().size();
        for (size_t i = 0; i < visible; ++i)
            out += (out.empty() ? "" : "|") + engine->rowAtIndex(i).stringValue("recentlyVideo.videoTitle");
        return out;
    }

    // A new history entry of an MV (its own MV record), saved in one change.
    std::shared_ptr<RecentlyVideo> play(long long id, double when) {
        auto& context = *store().context;
        auto video = context.insert<VideoInfo>(VideoInfo::kEntityName);
        video->setVideoId(id);
        video->setVideoTitle("MV " + std::to_string(id));
        video->setVideoRef(1);
        auto entry = context.insert<RecentlyVideo>(RecentlyVideo::kEntityName);
        entry->setRecentlyDate(when);
        entry->setRecentlyVideo(video);
        store().saveData();
        return entry;
    }
    void remove(const std::shared_ptr<RecentlyVideo>& entry) {
        store().deleteEntityByObjectAndField(entry, "recentlyVideo");
        store().saveData();
    }
    std::string editImage() const {
        auto image = editButton->imageForState(uikit::ControlState::Normal);
        return image ? image->name() : "";
    }
    bool editEnabled() const { return screen->navigationItem()->rightBarButtonItem()->enabled() && editButton->isEnabled(); }
    // Row insertions and deletions the table was asked for.
    std::vector<uikit::TableUpdate> rowUpdates() const {
        std::vector<uikit::TableUpdate> out;
        for (const auto& u : table->updateLog())
            if (u.kind != uikit::TableUpdate::Kind::ReloadData) out.push_back(u);
        return out;
    }
};

}  // namespace krmtest
