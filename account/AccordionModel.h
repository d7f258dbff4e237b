#pragma once
// One help question: its title and the rows an open question shows (one
// placeholder each, so an open question has one answer row).

#include <string>
#include <vector>

class AccordionModel {
public:
    std::string text;
    std::vector<std::string> childrenArray;
};
