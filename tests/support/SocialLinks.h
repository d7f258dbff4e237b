#pragma once
// A linked social network for tests of the product's sharing: the link
// markers, and a login kept where the network's client library keeps it, with
// a token the stand-in issued for the network's first fixture account. For
// test binaries that link the product's features.

#include <gtest/gtest.h>

#include <string>

#include "sdk/RenrenClient.h"
#include "sdk/SinaWeiboEngine.h"
#include "sdk/TencentWeiboAuth.h"
#include "service/SocialNetworks.h"
#include "sharing/ShareAuthStore.h"
#include "sharing/ShareUtil.h"
#include "support/Harness.h"

namespace krmtest {

inline service::Network socialNetworkOf(int shareType) {
    static const service::Network networks[] = {service::Network::Sina, service::Network::QQ,
                                                service::Network::Tencent, service::Network::Renren};
    return networks[shareType];
}

// The login alone, good for `lifetime` seconds from the run loop's wall clock.
inline void logInToSocialNetwork(Harness& harness, int shareType, long long lifetime = 3600) {
    const service::Network network = socialNetworkOf(shareType);
    auto token = harness.service().social().issueToken(
        network, harness.socialAccount(service::networkName(network)).stringValue("user"), lifetime);
    ASSERT_TRUE(token) << service::networkName(network);
    const double expiry = harness.loop().wallNow() + static_cast<double>(lifetime);
    switch (shareType) {
        case ShareUtil::kSina:
            sdk::SinaWeiboEngine::storeAuthorization(ShareUtil::sinaApp(), token->token, token->userId, expiry);
            break;
        case ShareUtil::kQzone: {
            auto store = ShareAuthStore::qzone();
            store->set(sdk::QQLogin::kTokenName, token->token);
            store->set(sdk::QQLogin::kDateName, std::to_string(expiry));
            store->set(sdk::QQLogin::kOpenIdName, token->userId);
            break;
        }
        case ShareUtil::kTencent:
            sdk::TencentWeiboAuth(ShareUtil::tencentApp(), sdk::TencentWeiboAuth::kOAuth2, ShareAuthStore::tencent())
                .recordSuccess(token->token, std::nullopt, token->userId, token->openKey, std::to_string(lifetime));
            break;
        case ShareUtil::kRenren:
            sdk::RenrenClient::storeAuthorization(ShareUtil::renrenApp(), token->token, expiry);
            sdk::RenrenClient::resetSharedClient();  // the process's client reads it when made
            break;
        default:
            ADD_FAILURE() << "no social network of type " << shareType;
    }
}

// Markers and login.
inline void linkSocialNetwork(Harness& harness, int shareType, long long lifetime = 3600) {
    ShareUtil::setLinkMarkers(shareType, true);
    logInToSocialNetwork(harness, shareType, lifetime);
}

}  // namespace krmtest
