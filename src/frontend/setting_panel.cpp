/*
 * Turns the four setting flags in Utils into pictures and effects. Opening the panel redraws every
 * switch from the flags, so the flags are the only record of the state. A switch handler flips its
 * flag first, because the picture, the Utils call and the effect that follow all depend on the new
 * value.
 */
#include "frontend/setting_panel.h"

#include "frontend/quality_settings.h"
#include "frontend/sound_manager.h"
#include "frontend/ui_refs.h"
#include "frontend/vibration.h"
#include "game/utils.h"
#include "platform/app/app.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

namespace kast {

void SettingPanel::Describe(Fields& f) {
    // Keeps the base panel's animation reference bound; without it the panel would have no clips
    // to play.
    PopupPanel::Describe(f);
    f("txtVersion", txtVersion);
    f("gQualityOn", gQualityOn);
    f("gQualityOff", gQualityOff);
    f("gSoundOn", gSoundOn);
    f("gSoundOff", gSoundOff);
    f("gMusicOn", gMusicOn);
    f("gMusicOff", gMusicOff);
    f("gVibrateOn", gVibrateOn);
    f("gVibrateOff", gVibrateOff);
}

std::string SettingPanel::VersionLine() {
    return std::string("Version ") + App::Version();
}

void SettingPanel::OnEnable() {
    PopupPanel::OnEnable();
    // The flags may have changed while the panel was hidden, so the pictures are refreshed at each
    // opening.
    ChangeSprite();
}

void SettingPanel::Start() {
    ui::SetText(txtVersion, VersionLine());
}

// Shows exactly one picture of a pair, whatever was visible before.
void SettingPanel::ShowPair(const Ref<SceneObject>& on, const Ref<SceneObject>& off, bool flag) {
    ui::Show(on, flag);
    ui::Show(off, !flag);
}

void SettingPanel::ChangeSprite() {
    ChangeQualitySprite();
    ChangeSoundSprite();
    ChangeMusicSprite();
    ChangeVibrateSprite();
}

void SettingPanel::ChangeQualitySprite() {
    // The "on" picture stands for the medium image, that is, for fewer particles.
    ShowPair(gQualityOn, gQualityOff, Utils::useMediumImage);
}
void SettingPanel::ChangeSoundSprite() {
    ShowPair(gSoundOn, gSoundOff, Utils::isSoundOn);
}
void SettingPanel::ChangeMusicSprite() {
    ShowPair(gMusicOn, gMusicOff, Utils::isMusicOn);
}
void SettingPanel::ChangeVibrateSprite() {
    ShowPair(gVibrateOn, gVibrateOff, Utils::isVibrateOn);
}

void SettingPanel::ChangeQuality() {
    Utils::useMediumImage = !Utils::useMediumImage;
    ChangeSprite();
    Utils::SaveImageSeting();
    // Reads the flag just flipped: turning it on sets the particle density to 0.5, turning it off
    // sets it back to 1.0.
    QualitySettings::Apply();
}

void SettingPanel::ChangeSound() {
    Utils::isSoundOn = !Utils::isSoundOn;
    ChangeSoundSprite();
    Utils::ChangeSound();
    if (SoundManager* sound = SoundManager::Instance) {
        // Mutes or unmutes the source at once, instead of at the next effect.
        sound->CheckSound();
    }
}

void SettingPanel::ChangeMusic() {
    Utils::isMusicOn = !Utils::isMusicOn;
    ChangeMusicSprite();
    Utils::ChangeMusic();
    if (SoundManager* sound = SoundManager::Instance) {
        // Sets the mute first, so music that is already playing just becomes audible and is not
        // restarted below.
        sound->CheckBGMusic();
        // Music turned on over a silent source (the menu started with music off) starts the
        // menu's music, so that the switch is heard at once.
        SoundSource* music = sound->audioSouceBG.Get();
        if (Utils::isMusicOn && music != nullptr && !music->isPlaying()) {
            sound->PlayBackgroundMusic(0);
        }
    }
}

void SettingPanel::ChangeVibrate() {
    Utils::isVibrateOn = !Utils::isVibrateOn;
    ChangeVibrateSprite();
    Utils::ChangeVibrate();
    Vibration::Tap(); // felt only when it was just turned on
}

void SettingPanel::OnClose() {
    // Takes the same way out as the back key does by default, closing animation included.
    ClosePopup();
}

} // namespace kast
