#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

#include <array>
#include <functional>
#include <string>

namespace kast {

class SkeletonRenderer;
class TrackEntry;

// What the level's other characters share with the hostage: a skeleton, a state and the death
// that loses the level. Only a character configured as HOSTAGE can die this way.
class CharsBase : public Component {
public:
    enum class CHAR_TYPE : int { ENEMY = 0, HOSTAGE = 1 };
    static constexpr std::array<const char*, 2> kCharTypeNames = {"ENEMY", "HOSTAGE"};
    enum class CHAR_STATE : int { PLAYING = 0, DIE = 1, WIN = 2, RUNNING = 3 };
    static constexpr std::array<const char*, 4> kStateNames = {"PLAYING", "DIE", "WIN", "RUNNING"};

    Ref<SceneObject> skull; // shown when a trap kills her
    CHAR_STATE _charStage = CHAR_STATE::PLAYING;
    CHAR_TYPE _charType = CHAR_TYPE::HOSTAGE;
    std::string sdaP1; // the skeletons ChoosePlayer switches between
    std::string sdaP2;
    Ref<SkeletonRenderer> saPlayer;
    std::string str_idle = "idle";
    std::string str_Win = "saved";       // once, on being saved
    std::string str_Lose = "death";
    std::string str_Win2 = "saved_loop"; // looped after str_Win

    // Killed by an enemy's blow (`effect` true) or by the falling sword (false): the level is
    // lost at once. Refused once the level is won, apart from the death sound.
    void OnDie_(bool effect);
    // Sets `anim_` on track 0, always (also when it already plays).
    void PlayAnim(const std::string& anim_, bool isLoop);
    // 0 wears sdaP1, 1 sdaP2; anything else changes nothing.
    void ChoosePlayer(int i);

    void Describe(Fields& f) override;
    void Awake() override;
    void OnDestroy() override;

protected:
    // Calls `onComplete` whenever an animation of the character completes, on any track, also
    // after ChoosePlayer has given it a new skeleton.
    void ListenForCompletion(std::function<void(TrackEntry&)> onComplete);

private:
    void Listen();
    std::function<void(TrackEntry&)> m_onComplete;
    Ref<SkeletonRenderer> m_listening;
    void* m_listeningState = nullptr;
    int m_listener = 0;
};

} // namespace kast
