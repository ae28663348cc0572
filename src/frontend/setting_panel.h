#pragma once

#include "frontend/popup_panel.h"
#include "platform/core/fields.h"

namespace kast {

class Text;

// The settings panel of the menu: four switches (image quality, sound effects, music, vibration),
// each flipping its flag of the progress store, saving it at once, showing one of its two
// pictures and taking effect at once, and the app's version.
//
// What the switches do: sound and music mute their sources through the sound manager; vibration
// buzzes once as it is turned on; the quality switch set ("medium image") halves the effects and
// drops the ambient motes everywhere (QualitySettings::Apply).
class SettingPanel : public PopupPanel {
public:
    Ref<Text> txtVersion;
    Ref<SceneObject> gQualityOn;
    Ref<SceneObject> gQualityOff;
    Ref<SceneObject> gSoundOn;
    Ref<SceneObject> gSoundOff;
    Ref<SceneObject> gMusicOn;
    Ref<SceneObject> gMusicOff;
    Ref<SceneObject> gVibrateOn;
    Ref<SceneObject> gVibrateOff;

    void ChangeSprite();
    void ChangeQualitySprite();
    void ChangeSoundSprite();
    void ChangeMusicSprite();
    void ChangeVibrateSprite();

    // Switch handlers.
    void ChangeQuality();
    void ChangeSound();
    void ChangeMusic();
    void ChangeVibrate();
    void OnClose();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("ChangeQuality", &SettingPanel::ChangeQuality);
        m("ChangeSound", &SettingPanel::ChangeSound);
        m("ChangeMusic", &SettingPanel::ChangeMusic);
        m("ChangeVibrate", &SettingPanel::ChangeVibrate);
        m("OnClose", &SettingPanel::OnClose);
    }

    void OnEnable() override;
    void Start() override;

    // "Version " and the version of the build.
    static std::string VersionLine();

private:
    static void ShowPair(const Ref<SceneObject>& on, const Ref<SceneObject>& off, bool flag);
};

} // namespace kast
