/*
 * Loads the saved meta-game state, hands it to the rest of the game through global hooks, and
 * writes it back as one batch. Awake settles which copy is the live one, loads the catalogues and
 * the saved lists sized by them, and only then installs the hooks. Changes made during play raise
 * a flag that LateUpdate turns into a single save, while pause, focus loss and quit save at once.
 */
#include "metagame/data_controller.h"

#include "characters/hero_selection.h"
#include "game/service_hooks.h"
#include "game/utils.h"
#include "metagame/save_format.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/store/preferences.h"

namespace kast {

void DataController::Describe(Fields& f) {
    f("heroCatalogue", heroCatalogue);
    f("achievementCatalogue", achievementCatalogue);
}

void DataController::Awake() {
    // This test comes before anything is loaded or hooked, so a second copy cannot overwrite the
    // progress the live one holds.
    if (instance != nullptr && instance != this) {
        // The save hub of an earlier menu scene is alive and holds the state: this copy goes.
        world().Destroy(gameObject());
        return;
    }
    if (switchesLogOff) {
        log::SetEnabled(false);
    }
    instance = this;
    world().DontDestroyOnLoad(gameObject());
    // The hooks follow the load because a progress report or coin change needs the lists and
    // totals in place.
    LoadData();
    InstallHooks();
}

void DataController::OnDestroy() {
    // A copy turned away in Awake also gets here when it is destroyed; the test keeps it from
    // removing the hooks of the live hub.
    if (instance == this) {
        RemoveHooks();
        instance = nullptr;
    }
}

// The lambdas capture nothing and look up instance on each call, so none of them holds a pointer
// to a particular hub. Without a hub, progress is dropped, the warning reads false and the
// selected hero is null.
void DataController::InstallHooks() {
    ServiceHooks::DoAchievment = [](int index, int add) {
        if (instance != nullptr) {
            instance->DoAchievment(index, add);
        }
    };
    ServiceHooks::CheckWarningAchievement = [] {
        return instance != nullptr && instance->CheckWarningAchievement();
    };
    HeroSelection::Current = [] { return instance != nullptr ? instance->SelectedHero() : nullptr; };
    Utils::onCoinChanged = [] {
        if (instance != nullptr) {
            instance->RequestSave();
        }
    };
}

void DataController::RemoveHooks() {
    ServiceHooks::DoAchievment = nullptr;
    ServiceHooks::CheckWarningAchievement = nullptr;
    HeroSelection::Current = nullptr;
    Utils::onCoinChanged = nullptr;
}

void DataController::LoadData() {
    // Both catalogues must be read before LoadHero and LoadAchievment, which take the length of
    // their lists from them.
    heroData = HeroData::Load(heroCatalogue);
    dataAchievement = DataAchievement::Load(achievementCatalogue);
    DataParam::currentHero = Preferences::GetInt(DataParam::CURRENTHERO, 0);
    Utils::currentCoin = Preferences::GetInt(DataParam::TOTALCOIN, 0);
    DataParam::firsttime = Preferences::GetInt(DataParam::FIRSTTIME, 0);
    LoadHero();
    LoadAchievment();
    LoadCastle();
    // A saved index can fall outside the catalogue, for instance 6 when it holds four heroes.
    // Falling back to 0 picks the hero that LoadHero marks as owned.
    if (heroData.At(DataParam::currentHero) == nullptr) {
        log::Warning("saved data \"", DataParam::CURRENTHERO, "\" names hero ", DataParam::currentHero,
                     ", which the catalogue does not hold; the first hero plays");
        DataParam::currentHero = 0;
    }
}

void DataController::LoadHero() {
    // The list is rebuilt with defaults at catalogue length first, since merging only overwrites
    // entries that exist. A hero added to the catalogue thus starts locked.
    savehero.assign(static_cast<size_t>(heroData.Count()), SaveHero{});
    MergeKey(DataParam::SAVEHERO, strHero, savehero);
    if (!savehero.empty()) {
        // Set after the merge, so a stored false for this hero cannot win.
        savehero[0].unlock = true; // the first hero is always owned
    }
}

void DataController::LoadAchievment() {
    saveDataAchievement.assign(static_cast<size_t>(dataAchievement.Count()), SaveDataAchievement{});
    MergeKey(DataParam::SAVEACHIEVEMENT, strAchievement, saveDataAchievement);
}

void DataController::LoadCastle() {
    DataParam::currentLevelCastle = Preferences::GetInt(DataParam::CURRENTLEVELCASTLE, 0);
    saveCastle.assign(kCastlePieces, SaveCastle{});
    MergeKey(DataParam::SAVECASTLE, strCastle, saveCastle);
}

// Reads the key's text into raw, merges it into list and logs each note. The caller must have
// sized list beforehand. Notes concern single elements and leave the text readable, so only a text
// that fails as a whole is kept aside.
template <class R> void DataController::MergeKey(const char* key, std::string& raw, std::vector<R>& list) {
    raw = Preferences::GetString(key, "");
    save_format::MergeResult result = save_format::Merge(raw, list);
    for (const std::string& note : result.notes) {
        log::Warning("saved data \"", key, "\": ", note);
    }
    if (!result.readable) {
        log::Error("saved data \"", key, "\" cannot be read (", result.problem,
                   "); it starts from its defaults and the other keys load as usual");
        KeepAside(key, raw);
    }
}

void DataController::KeepAside(const char* key, const std::string& text) {
    // The first free "<key>.damaged-<n>"; a text already kept (a run killed before it saved) is
    // not kept twice.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = std::string(key) + ".damaged-" + std::to_string(n);
        if (!Preferences::HasKey(aside)) {
            Preferences::SetString(aside, text);
            log::Warning("saved data \"", key, "\": the unreadable text is kept as \"", aside, "\"");
            return;
        }
        // This slot is taken by the same text, so the search ends here; a different text moves on
        // to the next number. With two other texts kept before, a new one lands in ".damaged-3".
        if (Preferences::GetString(aside, "") == text) {
            return;
        }
    }
    log::Error("saved data \"", key, "\": no free key to keep the unreadable text aside");
}

// Every save passes through here, so a new saved value needs a line here and a matching read in
// LoadData or its helpers.
void DataController::FillBatch(PreferenceBatch& batch) const {
    batch.SetString(DataParam::SAVEHERO, save_format::Write(savehero));
    batch.SetString(DataParam::SAVEACHIEVEMENT, save_format::Write(saveDataAchievement));
    batch.SetInt(DataParam::CURRENTHERO, DataParam::currentHero);
    batch.SetString(DataParam::SAVECASTLE, save_format::Write(saveCastle));
    batch.SetInt(DataParam::CURRENTLEVELCASTLE, DataParam::currentLevelCastle);
    batch.SetInt(DataParam::TOTALCOIN, Utils::currentCoin);
    batch.SetInt(DataParam::FIRSTTIME, DataParam::firsttime);
}

bool DataController::SaveData() {
    PreferenceBatch batch;
    FillBatch(batch);
    // Any save covers a pending request, so LateUpdate does not write the same state again.
    m_saveRequested = false;
    return Preferences::Store().Commit(batch);
}

bool DataController::SaveData(const PreferenceBatch& with) {
    // The caller's batch is const, so the hub's keys join a copy of it and both sets go out in the
    // same Commit.
    PreferenceBatch batch = with;
    FillBatch(batch);
    m_saveRequested = false;
    return Preferences::Store().Commit(batch);
}

void DataController::LateUpdate(float /*dt*/) {
    if (m_saveRequested) {
        SaveData();
    }
}

void DataController::OnApplicationPause(bool paused) {
    if (paused) {
        SaveData();
    }
}

void DataController::OnApplicationFocus(bool focused) {
    if (!focused) {
        SaveData();
    }
}

void DataController::OnApplicationQuit() {
    SaveData();
}

void DataController::DoAchievment(int index, int add) {
    if (index < 0 || index >= static_cast<int>(saveDataAchievement.size())) {
        log::Warning("achievement ", index, " is not in the catalogue; progress not counted");
        return;
    }
    SaveDataAchievement& r = saveDataAchievement[static_cast<size_t>(index)];
    // The flag stays set until a claim clears it outside this method; until then currentNumber
    // stands still.
    if (r.pass) {
        return; // no progress is counted while a reward waits to be claimed
    }
    // The same index fits both lists because LoadAchievment gave the records the catalogue's
    // length.
    const DataAchievement::Info& info = dataAchievement.infos[static_cast<size_t>(index)];
    r.currentNumber += add;
    currentLevel = info.ClampStage(r.currentLevel);
    // Reaching the requirement is enough: at 9 of 10, adding 1 sets pass. An overshoot is stored
    // whole, so 8 plus 5 leaves 13. The stage itself does not advance here.
    if (info.contents[static_cast<size_t>(currentLevel)].numberRequire <= r.currentNumber) {
        r.pass = true;
    }
    RequestSave();
}

bool DataController::CheckWarningAchievement() {
    checkAchi = false;
    for (const SaveDataAchievement& r : saveDataAchievement) {
        if (r.pass) {
            checkAchi = true;
            return true;
        }
    }
    return false;
}

} // namespace kast
