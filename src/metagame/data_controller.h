#pragma once

#include "characters/hero_data.h"
#include "metagame/data_achievement.h"
#include "metagame/data_param.h"
#include "metagame/save_records.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

#include <string>
#include <vector>

namespace kast {

class PreferenceBatch;

// The save hub: the one holder of the meta-game state that outlives levels and runs (owned
// heroes, achievement progress, built castle pieces, the selected hero, the castle level and the
// coin total). It sits in the menu scene, survives every later scene change, loads everything
// once per run when it is created, and lets the panels change the records in place.
//
// Writing: all seven keys go to the preference store in one commit, so that a kill leaves either
// the old state or the new one, never coins taken without the hero bought. It writes when the app
// pauses, loses focus or quits, and at the end of any frame in which the player earned or paid
// for something (RequestSave); a claim that changes other keys too commits them with the state
// (SaveData with a batch). Regaining focus or resuming writes nothing.
//
// A stored text that cannot be read keeps that list's defaults, is logged with its key, and is
// kept aside in the store under "<key>.damaged-<n>" before the next save replaces it.
class DataController : public Component {
public:
    static constexpr int kCastlePieces = 27;

    // The live save hub; a copy in a menu scene loaded again removes itself.
    static inline DataController* instance = nullptr;
    // Creation switches the engine log off for the whole app when set: the game sets it for
    // normal runs; tests and tools leave it clear and keep the log.
    static inline bool switchesLogOff = false;

    std::string heroCatalogue = HeroData::kDefaultPath;               // configured
    std::string achievementCatalogue = DataAchievement::kDefaultPath; // configured
    HeroData heroData;
    DataAchievement dataAchievement;

    std::vector<SaveHero> savehero;                       // one per hero of heroData, same order
    std::vector<SaveDataAchievement> saveDataAchievement; // one per achievement of dataAchievement
    std::vector<SaveCastle> saveCastle;                   // always kCastlePieces

    // Loads the whole state; called once, at creation.
    void LoadData();
    void LoadHero();
    void LoadAchievment();
    void LoadCastle();
    // Writes the seven keys now, in one commit; false (logged by the store) when it failed.
    bool SaveData();
    // Writes the seven keys and everything in `with` in one commit.
    bool SaveData(const PreferenceBatch& with);
    // The player earned or paid for something: the state is written at the end of this frame,
    // once however many changes the frame made.
    void RequestSave() { m_saveRequested = true; }

    // Counts `add` toward achievement `index` unless its reward already waits.
    void DoAchievment(int index, int add);
    // True when some achievement's reward waits to be claimed.
    bool CheckWarningAchievement();
    // The selected hero's catalogue entry (DataParam::currentHero), or null outside the catalogue.
    const HeroData::Info* SelectedHero() const { return heroData.At(DataParam::currentHero); }

    void Describe(Fields& f) override;
    void Awake() override;
    void LateUpdate(float dt) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    // Reads one JSON key into its list; an unreadable text is logged and kept aside.
    template <class R> void MergeKey(const char* key, std::string& raw, std::vector<R>& list);
    static void KeepAside(const char* key, const std::string& text);
    void FillBatch(PreferenceBatch& batch) const;
    void InstallHooks();
    void RemoveHooks();

    // The texts last read for the three JSON keys.
    std::string strHero;
    std::string strAchievement;
    std::string strCastle;
    int currentLevel = 0;   // the clamped stage of the last DoAchievment
    bool checkAchi = false; // the last answer of CheckWarningAchievement
    bool m_saveRequested = false;
};

} // namespace kast
