/*
 * Runs the animation player in a small World and checks when clip events arrive, what pose the
 * tracks leave, and which clip a name finds. The clips come from three places: built in code,
 * written inline in a content node, or shared from files under the content root. EventProbe sits
 * on the same object as the player and notes each event with the time it came. The content root,
 * the shared clips and the log sink outlive a single test, so the fixture sets the first two anew
 * before and after each one.
 */
#include "platform/anim/animation_player.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/ui/widget.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kast {
namespace {

// Receives clip events: the time each arrived, by method.
class EventProbe : public Component {
public:
    // Holds the event's name, with the argument added for Say, and Time::time at its arrival, in
    // order of arrival.
    std::vector<std::pair<std::string, double>> got;
    // Makes the handler switch off its own object from inside the event, while the player is still
    // in the middle of its clip.
    bool hideOnClose = false;

    void EventCoinFly() { Note("EventCoinFly"); }
    void EventClosePopUp() {
        Note("EventClosePopUp");
        if (hideOnClose) {
            gameObject().SetActive(false);
        }
    }
    void EventDisableLoading() { Note("EventDisableLoading"); }
    void EventDone() { Note("EventDone"); }
    void EventLoadScene() { Note("EventLoadScene"); }
    void Tick() { Note("Tick"); }
    void Say(const std::string& what) { Note("Say:" + what); }
    // Compares the whole text, so a Say event is counted by its name and argument, as in
    // "Say:quarter".
    int Count(const std::string& method) const {
        return static_cast<int>(
            std::count_if(got.begin(), got.end(), [&](const auto& g) { return g.first == method; }));
    }
    // These strings are what a clip's events name, so a new handler needs its entry here with the
    // same spelling. Say is the one that takes the event's argument.
    template <class M> static void DescribeMethods(M& m) {
        m("EventCoinFly", &EventProbe::EventCoinFly);
        m("EventClosePopUp", &EventProbe::EventClosePopUp);
        m("EventDisableLoading", &EventProbe::EventDisableLoading);
        m("EventDone", &EventProbe::EventDone);
        m("EventLoadScene", &EventProbe::EventLoadScene);
        m("Tick", &EventProbe::Tick);
        m("Say", &EventProbe::Say);
    }

private:
    void Note(const std::string& what) { got.emplace_back(what, Time::time); }
};

// Gives a clip without tracks or events; the tests add what they need before handing it to a
// player, which stores its own copy in clips.
AnimationClip Clip(const std::string& name, float duration, bool loop) {
    AnimationClip c;
    c.name = name;
    c.duration = duration;
    c.loop = loop;
    return c;
}

class AnimationPlayerTest : public ::testing::Test {
protected:
    // The registered names are the "type" strings a content node uses. Clearing the shared clips
    // keeps a test from finding those another one loaded; no test loads the game's clips by hand,
    // as looking one up by name is enough.
    void SetUp() override {
        ComponentRegistry::Register<EventProbe>("AnimTestEventProbe");
        ComponentRegistry::Register<AnimationPlayer>("AnimationPlayer");
        ComponentRegistry::Register<Widget>("Widget");
        Content::SetRoot(KAST_CONTENT_DIR);
        AnimationPlayer::ClearSharedClips();
    }
    // Needed after a test that points the root at its own folder, or later tests would look for
    // clips there.
    void TearDown() override {
        Content::SetRoot(KAST_CONTENT_DIR);
        AnimationPlayer::ClearSharedClips();
    }
    // Steps of a sixtieth of a second, so an event can come up to one frame after its time in the
    // clip. The checks on times allow for that.
    void Run(float seconds) { world.RunFor(seconds, 1.0f / 60.0f); }

    World world;
};

TEST_F(AnimationPlayerTest, EventsReachTheClipsOwnObjectOncePerPassAtTheirTime) {
    SceneObject& popup = world.CreateObject("Popup");
    auto* own = popup.AddComponent<EventProbe>();
    auto* player = popup.AddComponent<AnimationPlayer>();
    auto* bystander = world.CreateObject("Other").AddComponent<EventProbe>();
    AnimationClip pulse = Clip("pulse", 1.0f, true);
    // One event at the very start, one inside and one at the very end, since the ends of a loop
    // are where an event could be raised twice or missed.
    pulse.events = {{0.0f, "Tick", ""}, {0.25f, "Say", "quarter"}, {1.0f, "Say", "end"}};
    player->clips.push_back(pulse);

    player->Play("pulse");
    EXPECT_TRUE(own->got.empty()) << "events wait for the clip's time to pass";
    Run(0.2f);
    EXPECT_EQ(own->Count("Tick"), 1);
    EXPECT_EQ(own->Count("Say:quarter"), 0);
    Run(0.1f);
    EXPECT_EQ(own->Count("Say:quarter"), 1);
    Run(2.0f); // to 2.3 s: two more passes
    // By 2.3 s the start has passed at 0, 1 and 2 and the quarter at 0.25, 1.25 and 2.25, three
    // times each. The end has passed at 1 and 2 only.
    EXPECT_EQ(own->Count("Tick"), 3);
    EXPECT_EQ(own->Count("Say:quarter"), 3);
    EXPECT_EQ(own->Count("Say:end"), 2);
    EXPECT_TRUE(bystander->got.empty());
    for (const auto& [method, at] : own->got) {
        if (method == "Say:quarter") {
            // The remainder is the place within the pass because the clip lasts exactly one second
            // and starts at a whole second of Time::time.
            double phase = std::fmod(at, 1.0);
            EXPECT_GE(phase, 0.25 - 1e-4) << at;
            EXPECT_LT(phase, 0.25 + 1.0 / 60.0 + 1e-4) << at;
        }
    }
    // For a looping clip the value goes on counting passes, so it is 2.3 here and not 0.3.
    EXPECT_NEAR(player->normalizedTime(), 2.3f, 0.02f);
}

TEST_F(AnimationPlayerTest, AOneShotRaisesItsEndEventOnceAndHoldsItsLastPose) {
    SceneObject& o = world.CreateObject("Panel");
    auto* probe = o.AddComponent<EventProbe>();
    auto* player = o.AddComponent<AnimationPlayer>();
    AnimationClip grow = Clip("grow", 1.0f, false);
    // Each key is a time followed by its value, and values between two keys are interpolated. The
    // scale rises to 2 at half time and settles at 1.5.
    grow.tracks.push_back({AnimationTrack::Property::Scale, {{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 1.5f}}, {}});
    grow.events = {{1.0f, "Tick", ""}};
    player->clips.push_back(grow);
    // Has to be set before Play, which applies the first key right away and would otherwise take
    // another scale as its base.
    o.transform.SetLocalScale({2.0f, 2.0f}); // the rest pose the keys multiply

    player->Play("grow");
    EXPECT_FLOAT_EQ(o.transform.localScale().x, 0.0f) << "the first key shows at once";
    // Quarter-second frames are exact in binary, so the clip lands on known points. At 0.25 s the
    // key value is 1, halfway from 0 to 2. At 0.75 s it is 1.75, halfway from 2 to 1.5, and the
    // rest scale of 2 makes that 3.5.
    world.Frame(0.25f);
    EXPECT_FLOAT_EQ(o.transform.localScale().x, 2.0f * 1.0f);
    world.Frame(0.25f);
    EXPECT_FLOAT_EQ(o.transform.localScale().x, 2.0f * 2.0f);
    world.Frame(0.25f);
    EXPECT_FLOAT_EQ(o.transform.localScale().y, 2.0f * 1.75f);
    EXPECT_EQ(probe->Count("Tick"), 0);
    world.Frame(0.25f);
    EXPECT_FLOAT_EQ(o.transform.localScale().x, 2.0f * 1.5f);
    EXPECT_EQ(probe->Count("Tick"), 1);
    EXPECT_FALSE(player->isPlaying());
    // A finished one-shot is no longer playing but keeps its name and stays at a normalized time
    // of 1.
    EXPECT_EQ(player->currentClip(), "grow");
    EXPECT_FLOAT_EQ(player->normalizedTime(), 1.0f);
    // Another second after the end must neither raise the end event again nor move the held scale
    // of 1.5 times 2.
    Run(1.0f);
    EXPECT_EQ(probe->Count("Tick"), 1);
    EXPECT_FLOAT_EQ(o.transform.localScale().x, 3.0f);
}

TEST_F(AnimationPlayerTest, AnEventThatHidesThePopupStopsTheClip) {
    SceneObject& o = world.CreateObject("Shop");
    auto* probe = o.AddComponent<EventProbe>();
    probe->hideOnClose = true;
    auto* player = o.AddComponent<AnimationPlayer>();
    AnimationClip close = Clip("close", 1.0f, false);
    // The second event comes a tenth of a second after the one that hides the object, so it shows
    // whether the clip went on.
    close.events = {{0.5f, "EventClosePopUp", ""}, {0.6f, "Tick", ""}};
    player->clips.push_back(close);
    player->Play("close");
    Run(1.0f);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_FALSE(player->isPlaying());
    // Showing the object again must not resume the stopped clip: neither the close event nor the
    // later Tick may come now.
    o.SetActive(true);
    Run(1.0f);
    EXPECT_EQ(probe->Count("EventClosePopUp"), 1);
    EXPECT_EQ(probe->Count("Tick"), 0);
}

TEST_F(AnimationPlayerTest, PlayOnEnableRestartsWithTheObject) {
    SceneObject& o = world.CreateObject("Roulette");
    // Kept inactive while it is put together, so that the first enable finds both the clip and
    // playOnEnable set.
    o.SetActive(false);
    auto* probe = o.AddComponent<EventProbe>();
    auto* player = o.AddComponent<AnimationPlayer>();
    AnimationClip c = Clip("spin", 0.5f, false);
    c.events = {{0.0f, "Tick", ""}};
    player->clips.push_back(c);
    player->playOnEnable = "spin";
    o.SetActive(true);
    Run(0.1f);
    EXPECT_EQ(probe->Count("Tick"), 1);
    // Only 0.1 s of the 0.5 s clip has passed, so a second Tick from its start proves a restart
    // and not a resume.
    player->SetEnabled(false);
    player->SetEnabled(true);
    Run(0.1f);
    EXPECT_EQ(probe->Count("Tick"), 2);
}

TEST_F(AnimationPlayerTest, AlphaTracksDriveTheWidget) {
    SceneObject& o = world.CreateObject("Cover");
    auto* widget = o.AddComponent<Widget>();
    auto* player = o.AddComponent<AnimationPlayer>();
    AnimationClip fade = Clip("fade", 1.0f, false);
    // Alpha keys set the widget's value directly: a quarter of the way from 1 to 0 gives 0.75.
    fade.tracks.push_back({AnimationTrack::Property::Alpha, {{0.0f, 1.0f}, {1.0f, 0.0f}}, {}});
    fade.tracks.push_back(
        {AnimationTrack::Property::Position, {{0.0f, 0.0f, 0.0f}, {1.0f, 10.0f, -20.0f}}, {}});
    player->clips.push_back(fade);
    o.transform.SetLocalPosition({100, 100});
    player->Play("fade");
    world.Frame(0.25f);
    EXPECT_FLOAT_EQ(widget->alpha, 0.75f);
    world.Frame(0.25f);
    world.Frame(0.25f);
    world.Frame(0.25f);
    EXPECT_FLOAT_EQ(widget->alpha, 0.0f);
    // Position keys are offsets added to where the object stood when the clip started: 100 and 10
    // make 110, 100 and -20 make 80. Scale keys multiply instead.
    EXPECT_EQ(o.transform.localPosition(), (Vec2{110, 80}));
}

// The clips the game names, from content.
struct SharedCase {
    const char* clip;
    const char* method; // the event it must raise, or empty
    // An exact number, compared only when method is not empty.
    int count;
    bool atEnd; // the last such event comes at the very end of the clip
};

class SharedClips : public AnimationPlayerTest, public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedClips, RaiseTheGamesEvents) {
    const SharedCase& c = GetParam();
    SceneObject& o = world.CreateObject("Popup");
    o.AddComponent<Widget>();
    auto* probe = o.AddComponent<EventProbe>();
    auto* player = o.AddComponent<AnimationPlayer>();
    // The player has no clips of its own here, so the name can be found only among the shared
    // ones.
    const AnimationClip* clip = player->FindClip(c.clip);
    ASSERT_NE(clip, nullptr) << c.clip;
    EXPECT_FALSE(clip->loop);
    player->Play(c.clip);
    double start = Time::time;
    // Half a second beyond the end, so that an event raised again after the clip is over would
    // spoil the count.
    Run(clip->duration + 0.5f);
    if (c.method[0] != '\0') {
        EXPECT_EQ(probe->Count(c.method), c.count);
    }
    if (c.atEnd) {
        ASSERT_FALSE(probe->got.empty());
        // Looks at the last event of any kind, so a clip marked atEnd may raise nothing after it.
        // Its time must be the clip's length, give or take one frame.
        EXPECT_EQ(probe->got.back().first, c.method);
        EXPECT_NEAR(probe->got.back().second - start, clip->duration, 1.0 / 60.0 + 1e-4);
    }
    EXPECT_FALSE(player->isPlaying());
}

// The clip's name becomes part of the test's name, so it has to be unique in this list and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AnimationPlayer, SharedClips,
                         ::testing::Values(SharedCase{"PopupAnim", "", 0, false},
                                           SharedCase{"PopUpAnimClose", "EventClosePopUp", 1, true},
                                           SharedCase{"CoinFlyAnim", "EventCoinFly", 5, false},
                                           SharedCase{"LoadingCoverClose", "EventDisableLoading", 1, true},
                                           SharedCase{"loadingprocessAnim", "EventLoadScene", 1, true},
                                           SharedCase{"pressed", "", 0, false},
                                           SharedCase{"unpressed", "", 0, false}),
                         [](const auto& info) { return std::string(info.param.clip); });

TEST_F(AnimationPlayerTest, PopupOpensWithAnOvershootAndCloses) {
    SceneObject& o = world.CreateObject("Popup");
    auto* widget = o.AddComponent<Widget>();
    o.AddComponent<EventProbe>();
    auto* player = o.AddComponent<AnimationPlayer>();
    player->Play("PopupAnim");
    EXPECT_FLOAT_EQ(o.transform.localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(widget->alpha, 0.0f);
    float peak = 0.0f;
    // Thirty frames make half a second, by which time the popup is at full size. The peak is kept
    // on the way because the overshoot to 1.1 is gone by then, and its tolerance allows for frames
    // that fall beside the exact top.
    for (int i = 0; i < 30; ++i) {
        world.Frame(1.0f / 60.0f);
        peak = std::max(peak, o.transform.localScale().x);
    }
    EXPECT_NEAR(peak, 1.1f, 0.02f);
    EXPECT_FLOAT_EQ(o.transform.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(widget->alpha, 1.0f);

    player->Play("PopUpAnimClose");
    Run(0.5f);
    EXPECT_NEAR(o.transform.localScale().x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(widget->alpha, 0.0f);

    // Checked here and not in the table of shared clips, whose test requires a clip that does not
    // loop and comes to an end.
    ASSERT_NE(player->FindClip("spinAnim"), nullptr);
    EXPECT_TRUE(player->FindClip("spinAnim")->loop);
}

TEST_F(AnimationPlayerTest, InlineClipsComeFromContentAndBeatSharedOnes) {
    // The inline clip has the same name as a shared one, so playOnEnable has two candidates. It
    // turns the object by 90 degrees and raises an event of its own, which tell it from the shared
    // clip.
    Json node = Json::parse(R"({
        "name": "Btn",
        "components": [
            { "type": "AnimTestEventProbe" },
            { "type": "AnimationPlayer", "playOnEnable": "PopupAnim", "clips": [
                { "name": "PopupAnim", "duration": 0.5,
                  "tracks": [ { "property": "rotation", "keys": [[0, 0], [0.5, 90]], "ease": "inOutQuad" } ],
                  "events": [ { "time": 0.5, "method": "Say", "argument": "spun" } ] } ] }
        ]
    })");
    SceneObject* o = Content::Build(world, node, "<test>");
    ASSERT_NE(o, nullptr);
    Run(0.6f);
    EXPECT_FLOAT_EQ(o->transform.localRotation(), 90.0f);
    EXPECT_FLOAT_EQ(o->transform.localScale().x, 1.0f) << "the shared PopupAnim did not play";
    EXPECT_EQ(o->GetComponent<EventProbe>()->Count("Say:spun"), 1);
    EXPECT_EQ(o->SendMessage("Play", "PopupAnim"), 1) << "Play is callable by name";
}

TEST_F(AnimationPlayerTest, ABrokenClipFileIsReportedAndPlaysNothing) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "kast_anim_player_test";
    fs::create_directories(dir);
    {
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before they are read. This one breaks off in the middle of a value.
        std::ofstream(dir / "broken.json") << "{ \"clips\": [ { \"name\": \"x\", \"duration\": ";
        // Three things are wrong on purpose: the duration is negative, the key [0] has no value,
        // and the keys are out of order.
        std::ofstream(dir / "odd.json") << R"({ "clips": [ { "name": "odd", "duration": -1,
            "tracks": [ { "property": "scale", "keys": [[0.5, 2], [0], [0, 1]] } ],
            "events": [ { "time": 0.25, "method": "Tick" } ] } ] })";
    }
    Content::SetRoot(dir.string());
    std::vector<std::string> lines;
    // The sink below captures nothing, so it reaches the list through this static pointer. The
    // list is local, which is why the sink has to be taken out before the test ends.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    log::SetSink([](log::Level, std::string_view text) { sink->emplace_back(text); });

    EXPECT_FALSE(AnimationPlayer::LoadSharedClips("broken.json"));
    EXPECT_EQ(AnimationPlayer::FindSharedClip("x"), nullptr);
    EXPECT_FALSE(lines.empty());

    // A clip with a bad key and no duration still plays what it can.
    lines.clear();
    AnimationPlayer::LoadSharedClips("odd.json");
    const AnimationClip* odd = AnimationPlayer::FindSharedClip("odd");
    ASSERT_NE(odd, nullptr);
    // The key without a value is dropped and the other two stay. The negative duration gives way
    // to 0.5, the time of the last key.
    EXPECT_EQ(odd->tracks[0].keys.size(), 2u);
    EXPECT_FLOAT_EQ(odd->tracks[0].keys[0][0], 0.0f) << "sorted by time";
    EXPECT_FLOAT_EQ(odd->duration, 0.5f);
    // At least one line for the bad key and one for the bad duration.
    EXPECT_GE(lines.size(), 2u);

    SceneObject& o = world.CreateObject("O");
    auto* player = o.AddComponent<AnimationPlayer>();
    lines.clear();
    // An unknown name is reported in a single line and leaves the player idle.
    player->Play("missing");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(lines.size(), 1u);
    log::SetSink(nullptr);
    fs::remove_all(dir);
}

} // namespace
} // namespace kast
