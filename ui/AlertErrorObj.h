#pragma once
// The standard error display: short texts (13 UTF-16 units or fewer) as a
// self-closing error toast, longer ones as a modal alert titled "错误".

#include <optional>
#include <string>

class AlertErrorObj {
public:
    static void alertErrorInfo(const std::optional<std::string>& info);
};
