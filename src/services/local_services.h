#pragma once

#include <string>
#include <vector>

namespace kast {

// What the command line says about the outside services.
struct ServiceOptions {
    std::vector<std::string> adSettings; // "latencyMs=0", ...: overrides of content/services/ad_network.json
    std::string analyticsEndpoint;       // where analytics batches go; empty keeps them in the sink
    std::string remoteConfigSource;      // file:// or http(s):// URL; empty takes the shipped file
    bool keepFiles = true;               // the analytics sink and the remote values live in the data folder
};

// The outside services of a run on this machine, installed while it lives: the local ad network
// (its settings and the game's ad ids from content/services/ad_network.json), analytics with its
// sink in the data folder, and remote configuration from content/services/remote_config.json or
// the URL given.
class LocalServices {
public:
    static constexpr const char* kRemoteDefaults = "services/remote_config.json"; // below the content folder
    static constexpr const char* kRemoteCacheFile = "remote_config.json";         // in the data folder

    LocalServices() = default;
    ~LocalServices();
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    // False, with `error` set and nothing installed, when an option is wrong.
    bool Install(const ServiceOptions& options, std::string& error);
};

} // namespace kast
