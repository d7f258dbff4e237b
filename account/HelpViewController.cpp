/*
 * Builds the help screen: the view fills the application frame, and an accordion data source is
 * wired to a plain table that is 49 points shorter than that frame. On every appearance the screen
 * makes sure the accordion holds the screen's own section state. That state is rebuilt only when
 * it is missing or its size differs from the question count, so open sections survive between
 * appearances.
 */
#include "account/HelpViewController.h"

#include "account/AccountForm.h"
#include "ui/AlertInputRules.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"
#include "uikit/Screen.h"

void HelpViewController::viewDidLoad() {
    DetailBaseViewController::viewDidLoad();
    const uikit::Rect app = uikit::Screen::mainScreen().applicationFrame();
    view()->setFrame(app);
    AccountForm::setTitleImage(*this, "Title_Help");

    helpUITableView_ = std::make_shared<HelpUITableView>();
    helpUITableView_->setHelpTableViewDelegate(selfAs<HelpViewController>());

    // The table is 49 points shorter than the frame it fills.
    tableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, 0, app.width(), app.height() - 49},
                                                    uikit::TableViewStyle::Plain);
    auto background = uikit::Image::named("backgroundView");
    tableView_->setBackgroundView(std::make_shared<uikit::ImageView>(background ? background->stretchableImage(0, 0) : background));
    tableView_->setSeparatorColor(uikit::Color::clearColor());
    tableView_->setDataSource(helpUITableView_);
    tableView_->setDelegate(helpUITableView_);
    // Called after the data source is attached, so the table gets the header height and later
    // toggles reach it.
    helpUITableView_->setTableView(tableView_);
    view()->addSubview(tableView_);
    // The shadow view stays above the newly added table.
    if (auto shadow = shadowView()) view()->bringSubviewToFront(shadow);
}

void HelpViewController::viewWillAppear(bool animated) {
    DetailBaseViewController::viewWillAppear(animated);
    const size_t sections = helpUITableView_->datas().size();
    if (!sectionInfoArray_ || sectionInfoArray_->size() != sections) {
        sectionInfoArray_ = helpUITableView_->makeSectionInfoArray();
    }
    // The state is handed over only when it differs, since setSectionInfoArray reloads the table
    // and re-derives the open section.
    if (helpUITableView_->sectionInfoArray() != sectionInfoArray_) helpUITableView_->setSectionInfoArray(sectionInfoArray_);
    if (alert_input::systemBelow5()) {
        std::weak_ptr<HelpViewController> weakSelf = selfAs<HelpViewController>();
        // On systems below 5, the tab bar is hidden 0.3 seconds later, and only if the screen
        // still exists.
        scheduled_.after(0.3, [weakSelf] {
            if (auto self = weakSelf.lock()) self->showTabBar(false);
        });
    }
}

void HelpViewController::clickBackButton(uikit::Button&) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
