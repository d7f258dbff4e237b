#pragma once
// The traffic counter: bytes the client moves while not on Wi-Fi, added up in
// megabytes (1 MB = 1024 x 1024 bytes) into the user default "NETWORK_FLOW",
// which is never reset. The server client, the image cache, the player and the
// download engine report what they receive. Main run loop only.

class NetworkFlowUtil {
public:
    static constexpr const char* kDefaultsKey = "NETWORK_FLOW";

    static NetworkFlowUtil& getInstance();
    // Tests: forget the total held in memory (the stored one stays).
    static void resetForTests();

    // Counts a number of bytes received, unless the local network is Wi-Fi.
    // Every count is written through to the user defaults.
    void setNetworkFlow(double bytes);
    // The total in megabytes; 0 before anything was counted.
    double networkFlow();

private:
    NetworkFlowUtil() = default;
    NetworkFlowUtil(const NetworkFlowUtil&) = delete;
    NetworkFlowUtil& operator=(const NetworkFlowUtil&) = delete;

    // Double precision, so that small replies still count once the total is large.
    double networkFlow_ = 0;
};
