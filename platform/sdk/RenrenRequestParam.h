#pragma once
// A request to Renren's API: its method, the parameters a derived class adds,
// and how an answer becomes a success or an error. The default reading makes
// an answer that carries "error_code" an error, any other a success.

#include <string>

#include "base/Value.h"
#include "net/FormEncoding.h"
#include "sdk/SocialError.h"

namespace sdk {

class RenrenRequestParam {
public:
    explicit RenrenRequestParam(std::string method = {}) : method_(std::move(method)) {}
    virtual ~RenrenRequestParam() = default;

    const std::string& method() const { return method_; }
    void setMethod(std::string method) { method_ = std::move(method); }

    // Adds the request's own parameters to those the client sends.
    virtual void addParams(net::FormFields& params) const { (void)params; }
    // True when the answer is a success; false with *error filled otherwise.
    virtual bool parseAnswer(const base::Value& answer, SocialError* error) const;

private:
    std::string method_;
};

}  // namespace sdk
