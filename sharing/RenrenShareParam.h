#pragma once
// A Renren link share ("share.share"): the kind of share and the address,
// each sent only when set.

#include <optional>
#include <string>

#include "sdk/RenrenRequestParam.h"

class RenrenShareParam : public sdk::RenrenRequestParam {
public:
    RenrenShareParam() : sdk::RenrenRequestParam("share.share") {}

    const std::optional<std::string>& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }

    void addParams(net::FormFields& params) const override;

private:
    std::optional<std::string> type_;
    std::optional<std::string> url_;
};
