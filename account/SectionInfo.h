#pragma once
// The state of one help question while the help screen lives: open or not,
// its model, and its header once the table has asked for it.

#include <memory>
#include <vector>

#include "account/AccordionModel.h"

class SectionHeaderView;

class SectionInfo {
public:
    bool open = false;
    std::shared_ptr<AccordionModel> model;
    std::shared_ptr<SectionHeaderView> headerView;
};

// The questions' states in section order, shared by the screen and its table's data source.
using SectionInfoArray = std::vector<std::shared_ptr<SectionInfo>>;
