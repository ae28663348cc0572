/*
 * Checks how the sound manager turns the two Utils switches into played clips and muted sources,
 * how it picks music by scene number, and which manager holds the Instance role across scene
 * loads. The fixture registers a small menu scene with a manager and an empty play scene, loads
 * the menu and keeps the first manager's pointer. Effects go through one source and music through
 * another, looping one, and most results are read from the harness's audio log.
 */
#include "frontend/sound_manager.h"
#include "game/utils.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/sound_source.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The switches are static and several tests leave one off, so both are turned on before
        // the scene is built.
        Utils::isSoundOn = true;
        Utils::isMusicOn = true;
        // The builder runs on each load of the menu, so coming back to it makes a second manager;
        // the survival test relies on that.
        h.world().RegisterScene("MainMenu", [](World& w) { Build(w); });
        h.world().RegisterScene("MainGame", [](World&) {});
        h.LoadScene("MainMenu");
        sound = SoundManager::Instance;
        ASSERT_NE(sound, nullptr);
    }

    // The menu scene's sound player: an object with the two sources under it.
    static SoundManager* Build(World& w) {
        SceneObject& o = w.CreateObject("SoundManager");
        auto* sm = o.AddComponent<SoundManager>();
        sm->audioSource = w.CreateObject("Effects", &o.transform).AddComponent<SoundSource>();
        auto* music = w.CreateObject("Music", &o.transform).AddComponent<SoundSource>();
        music->loop = true;
        sm->audioSouceBG = music;
        return sm;
    }

    // Counts logged events of one kind; an empty clip name matches every clip.
    int Count(AudioEvent::Kind kind, const std::string& clip = {}) {
        int n = 0;
        for (const AudioEvent& e : h.audio().Events()) {
            // The conditional takes in the whole && expression, so n grows by one for a full match
            // and by zero otherwise.
            n += e.kind == kind && (clip.empty() || e.clip == clip) ? 1 : 0;
        }
        return n;
    }

    GameHarness h;
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, SoundOffPlaysNothingAndMutesUntilTurnedOnAgain) {
    Utils::isSoundOn = false;
    sound->PlaySound(sound->acWin);
    EXPECT_EQ(h.audio().CountPlayed("acWin"), 0);
    // PlaySound itself applies the switch to the source; the test makes no separate CheckSound
    // call.
    EXPECT_TRUE(sound->audioSource->mute);

    Utils::isSoundOn = true;
    sound->PlaySound(sound->acClick);
    EXPECT_FALSE(sound->audioSource->mute);
    EXPECT_EQ(h.audio().CountPlayed("acClick"), 1);
    // Effects overlap.
    sound->PlaySound(sound->acCoinApear[2]);
    sound->PlaySound(sound->acCoinApear[0]);
    // acClick and the two coin clips make three; the acWin refused while sound was off left no
    // event.
    EXPECT_EQ(Count(AudioEvent::Kind::OneShot), 3);
}

TEST_F(SoundManagerTest, MusicOffLeavesTheMenuClipOnAMutedSource) {
    sound->PlayBackgroundMusic(0);
    Utils::isMusicOn = false;
    sound->PlayBackgroundMusic(1); // entering play with music off
    SoundSource& bg = *sound->audioSouceBG;
    EXPECT_TRUE(bg.mute);
    // With music off the call mutes the source before any change of clip, so the menu clip from
    // the first call is still there.
    EXPECT_EQ(bg.clip.name, "acMainMenuMusic");
    EXPECT_EQ(h.audio().CountPlayed("acGamePlayMusic"), 0);

    // Turning music on in the settings unmutes but starts nothing new.
    Utils::isMusicOn = true;
    int plays = static_cast<int>(h.audio().Played().size());
    sound->CheckBGMusic();
    EXPECT_FALSE(bg.mute);
    EXPECT_EQ(static_cast<int>(h.audio().Played().size()), plays);
}

TEST_F(SoundManagerTest, BackgroundMusicBySceneRestartsFromTheBeginning) {
    struct Case {
        int scene;
        const char* clip;
    };
    // Played once before the loop, so the first case asks for the clip already running and shows
    // that it restarts.
    sound->PlayBackgroundMusic(1);
    // The order of cases matters: scene 7 comes right after scene 0, so the clip it finds on the
    // source is the menu's.
    for (Case c : {Case{1, "acGamePlayMusic"}, Case{0, "acMainMenuMusic"}, Case{7, "acMainMenuMusic"}}) {
        sound->PlayBackgroundMusic(c.scene);
        EXPECT_EQ(sound->audioSouceBG->clip.name, c.clip) << c.scene;
        EXPECT_TRUE(sound->audioSouceBG->isPlaying()) << c.scene;
    }
    EXPECT_EQ(h.audio().CountPlayed("acGamePlayMusic"), 2); // the second call started it again
    EXPECT_EQ(h.audio().CountPlayed("acMainMenuMusic"), 2); // another scene number keeps the clip
    sound->stopBgMusic();
    EXPECT_TRUE(sound->audioSouceBG->source().IsPaused());
}

TEST_F(SoundManagerTest, CheckSoundMutesExactlyWhenSoundIsOff) {
    // SetUp leaves sound on, so starting with false makes each of the three steps a real change.
    for (bool on : {false, true, false}) {
        Utils::isSoundOn = on;
        sound->CheckSound();
        EXPECT_EQ(sound->audioSource->mute, !on);
    }
}

TEST_F(SoundManagerTest, TheFirstManagerSurvivesSceneLoadsAndKeepsTheRole) {
    h.world().LoadScene("MainGame");
    h.Frames(1);
    EXPECT_EQ(SoundManager::Instance, sound);
    h.world().LoadScene("MainMenu"); // the menu's own copy comes again
    h.Frames(1);
    EXPECT_EQ(SoundManager::Instance, sound);
    auto copies = h.world().FindObjectsOfType<SoundManager>();
    ASSERT_EQ(copies.size(), 2u);
    // The search order is not relied on: the idle copy is whichever of the two is not the first
    // manager.
    SoundManager* idle = copies[0] == sound ? copies[1] : copies[0];
    EXPECT_FALSE(idle->isInstance());
    EXPECT_TRUE(sound->isInstance());
    // Leaving that menu removes only the idle copy.
    h.world().LoadScene("MainGame");
    h.Frames(1);
    EXPECT_EQ(h.world().FindObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_EQ(SoundManager::Instance, sound);
}

TEST_F(SoundManagerTest, ClipsAreNamedInContent) {
    SceneObject* o = h.Build(R"({ "name": "Sounds", "components": [
        { "type": "SoundManager", "acWin": "acClick", "acCoinApear": ["acCoinApear1"] } ] })");
    ASSERT_NE(o, nullptr);
    auto* sm = o->GetComponent<SoundManager>();
    EXPECT_EQ(sm->acWin.name, "acClick");
    EXPECT_EQ(sm->acLose.name, "acLose"); // unnamed clips keep their role's own clip
    // The list given in content replaces the default one whole; the other tests use at least three
    // entries of it.
    ASSERT_EQ(sm->acCoinApear.size(), 1u);
    EXPECT_EQ(sm->acCoinApear[0].name, "acCoinApear1");
    // A manager built from content while another holds the role does not take it over.
    EXPECT_EQ(SoundManager::Instance, sound);
}

TEST_F(SoundManagerTest, EveryRoleNamesAClipOfTheLibrary) {
    // Built outside any world, so the names collected below are the defaults set by the class.
    SoundManager fresh;
    // A field visitor that keeps the string values and ignores every other kind of field.
    struct Check final : Fields {
        std::vector<std::string> names;
        void Value(const char*, bool&) override {}
        void Value(const char*, int&) override {}
        void Value(const char*, float&) override {}
        void Value(const char*, std::string& v) override { names.push_back(v); }
        void Value(const char*, Vec2&) override {}
        void Value(const char*, Color&) override {}
        void Enum(const char*, int&, std::span<const char* const>) override {}
        void Reference(const char*, RefBase&, const RefKind&) override {}
        void List(const char*, ListAccess& list) override {
            // Visits list elements with the same visitor, so clips held in lists are counted along
            // with the single ones.
            for (size_t i = 0; i < list.Size(); ++i) {
                list.VisitElement(*this, i);
            }
        }
        void Struct(const char*, StructAccess&) override {}
    } check;
    fresh.Describe(check);
    // The total covers list entries too, so adding or removing a default clip means changing this
    // number.
    EXPECT_EQ(check.names.size(), 35u);
    for (const std::string& n : check.names) {
        EXPECT_TRUE(SoundClip{fresh.Named(n)}) << n;
    }
}

} // namespace
} // namespace kast
