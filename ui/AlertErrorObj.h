#pragma once
// The standard error display: short texts (13 UTF-16 units or fewer) as a
// self-closing error toast, longer ones as a modal alert titled "错误".

#include <optional>
#include <string>

#include "base/Value.h"

class AlertErrorObj {
public:
    // An absent or empty text says "未知错误".
    static void alertErrorInfo(const std::optional<std::string>& info);
    // A server's refusal as the modal alert "错误", whatever its length: the
    // reply's "display_message" ("未知错误" without one) and a "green" button.
    static void alertServerRefusal(const base::Value& reply);
};
