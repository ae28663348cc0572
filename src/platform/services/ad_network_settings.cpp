/*
 * Fills ad network settings from a JSON file and from single key=value overrides. Load starts from
 * the defaults and Override from the current values; both hand a JSON object to Read, which checks
 * types and ranges and reports a bad value through a callback, leaving that field as it was. Read
 * ignores keys it does not know, so both callers check names against kKeys first: Load warns,
 * Override refuses. A key added to Read therefore has to be added to kKeys too.
 */
#include "platform/services/ad_network_settings.h"

#include "platform/content/content.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kast {

namespace {
using json = nlohmann::json;

// Stream output gives 0.1 and 60 in messages, where std::to_string would give 0.100000 and
// 60.000000.
std::string Text(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Reads the keys of `in` into `s`; a key of the wrong type is reported through `bad` and skipped.
void Read(const json& in, AdNetworkSettings& s,
          const std::function<void(const char*, const std::string&)>& bad) {
    auto text = [&](const char* key, std::string& out) {
        if (auto it = in.find(key); it != in.end()) {
            it->is_string() ? void(out = it->get<std::string>()) : bad(key, "a string");
        }
    };
    auto whole = [&](const char* key, int& out, int min) {
        if (auto it = in.find(key); it != in.end()) {
            // The range is tested as long long, before the value is narrowed to int. A value
            // written as 5.0 is floating point to the parser and is refused.
            if (it->is_number_integer() && it->get<long long>() >= min && it->get<long long>() <= 3600000) {
                out = it->get<int>();
            } else {
                bad(key, "a whole number from " + std::to_string(min));
            }
        }
    };
    // Bounds are doubles, as the text was read: 0.1 as a float is a little above 0.1 and would
    // refuse the very bound the message offers.
    auto number = [&](const char* key, float& out, double min, double max) {
        if (auto it = in.find(key); it != in.end()) {
            // NAN stands in for a value that is not a number, so the isfinite test sends it to the
            // error branch.
            double v = it->is_number() ? it->get<double>() : NAN;
            if (std::isfinite(v) && v >= min && v <= max) {
                out = static_cast<float>(v);
            } else {
                bad(key, "a number from " + Text(min) + " to " + Text(max));
            }
        }
    };
    text("appId", s.appId);
    text("bannerId", s.bannerId);
    text("interstitialId", s.interstitialId);
    text("rewardedId", s.rewardedId);
    text("deviceId", s.deviceId);
    whole("latencyMs", s.latencyMs, 0);
    number("fillRate", s.fillRate, 0.0, 1.0);
    number("failureRate", s.failureRate, 0.0, 1.0);
    whole("seed", s.seed, 0);
    number("closeDelay", s.closeDelay, 0.0, 60.0);
    number("rewardSeconds", s.rewardSeconds, 0.1, 600.0);
    if (auto it = in.find("testDevices"); it != in.end()) {
        // One entry that is not a string rejects the whole list. An empty array passes and clears
        // the devices.
        bool ok = it->is_array() &&
                  std::all_of(it->begin(), it->end(), [](const json& d) { return d.is_string(); });
        ok ? void(s.testDevices = it->get<std::vector<std::string>>())
           : bad("testDevices", "a list of strings");
    }
    if (auto it = in.find("creatives"); it != in.end()) {
        std::vector<AdCreative> creatives;
        // Anything but an array is walked as an empty list and so ends in the error below.
        for (const json& c : it->is_array() ? *it : json::array()) {
            AdCreative ad;
            for (auto [key, field] : {std::pair{"title", &ad.title},
                                      {"tagline", &ad.tagline},
                                      {"action", &ad.action},
                                      {"topColor", &ad.topColor},
                                      {"bottomColor", &ad.bottomColor},
                                      {"accentColor", &ad.accentColor},
                                      {"icon", &ad.icon}}) {
                // A field that is absent or not a string keeps AdCreative's default without a
                // report, and an entry that is not an object still adds a creative made of
                // defaults.
                if (c.is_object() && c.contains(key) && c[key].is_string()) {
                    *field = c[key].get<std::string>();
                }
            }
            creatives.push_back(ad);
        }
        // An empty array is reported too, and the creatives already held stay.
        creatives.empty() ? bad("creatives", "a list of creatives")
                          : void(s.creatives = std::move(creatives));
    }
}

const char* const kKeys[] = {"appId",         "bannerId",    "interstitialId", "rewardedId", "deviceId",
                             "latencyMs",     "fillRate",    "failureRate",    "seed",       "closeDelay",
                             "rewardSeconds", "testDevices", "creatives"};

bool KnownKey(const std::string& key) {
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}
} // namespace

AdNetworkSettings AdNetworkSettings::Load(const std::string& file) {
    AdNetworkSettings s;
    // A path that starts with '/' is used as it stands; others are taken below Content::Root().
    std::string path = !file.empty() && file[0] == '/' ? file : Content::Root() + "/" + file;
    std::ifstream in(path);
    // The false argument turns parse exceptions off. Malformed text then gives a discarded value,
    // which fails is_object just as the null value for an unreadable file does.
    json doc = in ? json::parse(in, nullptr, false) : json();
    if (!doc.is_object()) {
        log::Error(path, ": ", in ? "not a JSON object" : "cannot be read",
                   "; the ad network keeps its defaults");
        return s;
    }
    for (const auto& [key, value] : doc.items()) {
        if (!KnownKey(key)) {
            log::Warning(path, ": unknown ad network setting '", key, "'");
        }
    }
    // A bad value costs only its own key; the rest of the file is still applied.
    Read(doc, s, [&path](const char* key, const std::string& want) {
        log::Error(path, ": ", key, " must be ", want, "; keeping its default");
    });
    return s;
}

// Applies one key=value pair, with the same checks as the file. On false `error` says why and no
// field has changed; on success `error` is left alone.
bool AdNetworkSettings::Override(const std::string& keyValue, std::string& error) {
    size_t eq = keyValue.find('=');
    std::string key = keyValue.substr(0, eq);
    // Without '=' the whole text becomes the key, and the npos test returns before eq + 1 is used.
    // The parsing below yields only numbers, strings and the device list, so creatives are turned
    // away here.
    if (eq == std::string::npos || !KnownKey(key) || key == "creatives") {
        error = "'" + keyValue + "' names no ad network setting (try latencyMs=0)";
        return false;
    }
    std::string text = keyValue.substr(eq + 1);
    json value;
    if (key == "testDevices") {
        value = json::array();
        // "a,b" gives two entries, and "a," gives "a" and an empty one because start may equal the
        // size. Empty text gives an empty list, which clears the devices.
        for (size_t start = 0; start <= text.size() && !text.empty();) {
            size_t comma = std::min(text.find(',', start), text.size());
            value.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
    } else {
        // 7 becomes a number, while abc, true and null stay the text typed. Digits meant as text
        // need JSON quotes: appId="123" passes, appId=123 is refused.
        value = json::parse(text, nullptr, false);
        if (value.is_discarded() || (!value.is_number() && !value.is_string())) {
            value = text; // a bare word is a string
        }
    }
    bool ok = true;
    Read(json{{key, value}}, *this, [&](const char* k, const std::string& want) {
        error = std::string(k) + " must be " + want;
        ok = false;
    });
    return ok;
}

} // namespace kast
