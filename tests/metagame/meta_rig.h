#pragma once

#include "metagame/data_controller.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast::testing {

// An in-memory store that remembers how it was written: every single set, and every commit with
// its keys in order.
class RecordingStore : public MemoryPreferenceStore {
public:
    std::vector<std::string> singleWrites;
    std::vector<std::vector<std::string>> commits;

protected:
    void Write(std::string_view key, const Value& value) override {
        if (!m_inCommit) {
            singleWrites.emplace_back(key);
        }
        MemoryPreferenceStore::Write(key, value);
    }
    bool WriteAll(const std::vector<Entry>& entries) override {
        std::vector<std::string> keys;
        for (const Entry& e : entries) {
            keys.push_back(e.first);
        }
        commits.push_back(std::move(keys));
        m_inCommit = true;
        bool ok = MemoryPreferenceStore::WriteAll(entries);
        m_inCommit = false;
        return ok;
    }

private:
    bool m_inCommit = false;
};

// Puts a recording store in place of the harness's store; returns it (owned by Preferences).
inline RecordingStore& UseRecordingStore() {
    auto store = std::make_unique<RecordingStore>();
    RecordingStore& ref = *store;
    Preferences::Use(std::move(store));
    return ref;
}

// A save hub created as the menu scene creates it, reading the given catalogues.
inline DataController* MakeSaveHub(GameHarness& h, const std::string& heroes = "catalogues/heroes.json",
                                   const std::string& achievements = "catalogues/achievements.json") {
    SceneObject* o = h.Build(R"({ "name": "DataController", "components": [{ "type": "DataController",
        "heroCatalogue": ")" +
                             heroes + R"(", "achievementCatalogue": ")" + achievements + R"(" }] })");
    return o != nullptr ? o->GetComponent<DataController>() : nullptr;
}

// The seven keys in the order the save hub writes them.
inline const std::vector<std::string>& SevenKeys() {
    static const std::vector<std::string> keys = {"savehero",   "saveachievement",    "currenthero",
                                                  "savecastle", "currentlevelcastle", "totalcoin",
                                                  "firsttime"};
    return keys;
}

} // namespace kast::testing

#include "platform/anim/skeleton.h"
#include "platform/anim/skin.h"

namespace kast::testing {

// True when every slot that the data's skin `skinName` dresses wears that skin's attachment now.
inline bool WearsSkin(const Skeleton& sk, const std::string& skinName) {
    const Skin* skin = sk.FindSkin(skinName);
    if (skin == nullptr) {
        return false;
    }
    int matched = 0;
    for (size_t s = 0; s < sk.Slots().size(); ++s) {
        const Slot& slot = sk.Slots()[s];
        const ShapeAttachment* wanted = skin->GetAttachment(static_cast<int>(s), slot.AttachmentName());
        if (wanted == nullptr) {
            continue;
        }
        if (slot.Attachment() != wanted) {
            return false;
        }
        ++matched;
    }
    return matched > 0;
}

} // namespace kast::testing
