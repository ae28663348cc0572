#pragma once

#include <string>
#include <vector>

namespace kast {

// One made-up advertisement the local network serves: what its card and banner say and show.
struct AdCreative {
    std::string title = "Gem Rush Saga";
    std::string tagline = "Match gems, build a kingdom!";
    std::string action = "PLAY FREE"; // the call-to-action button
    std::string topColor = "#3A6FD8"; // the card's backdrop, top to bottom
    std::string bottomColor = "#1A2A6C";
    std::string accentColor = "#FFC93C"; // art, button and banner icon
    std::string icon = "gem_pink";       // a sprite of the game's sprite library
};

// The local ad network's settings: the ids the game is registered with, the devices served test
// ads, and how the network behaves (latency, fill and failure rates, how long cards take). Read
// from content/services/ad_network.json; any key can be overridden from the command line.
struct AdNetworkSettings {
    static constexpr const char* kDefaultFile = "services/ad_network.json"; // below the content folder

    std::string appId = "kast-local-app";
    std::string bannerId = "kast-local-banner";
    std::string interstitialId = "kast-local-interstitial";
    std::string rewardedId = "kast-local-rewarded";
    std::vector<std::string> testDevices;
    std::string deviceId = "kast-desktop"; // this device: a request naming it gets a "Test Ad"
    int latencyMs = 700;                   // real milliseconds a load takes
    float fillRate = 0.95f;                // 0..1: share of answered loads that bring an ad
    float failureRate = 0.02f;             // 0..1: share of loads that fail with a network error
    int seed = 0;                          // fill and failure draws; 0 seeds from the clock
    float closeDelay = 3.0f;               // seconds before an interstitial can be closed
    float rewardSeconds = 15.0f;           // how long a rewarded video plays before it pays
    std::vector<AdCreative> creatives{AdCreative{}};

    // Reads a settings file below the content folder (or an absolute path). A missing or broken
    // file, or a key of the wrong type, is logged and leaves the defaults.
    static AdNetworkSettings Load(const std::string& file = kDefaultFile);
    // "latencyMs=0", "fillRate=0.5", "testDevices=a,b,c": sets one key. False, with `error`
    // set, for an unknown key or a value of the wrong kind.
    bool Override(const std::string& keyValue, std::string& error);
};

} // namespace kast
