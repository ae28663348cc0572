#include "editor/editor_app.h"
#include "editor/part_edits.h"
#include "level_tool/bake.h"
#include "level_tool/level_source.h"
#include "level_tool/validate.h"
#include "platform/content/content.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace kast::editor {
namespace {

namespace fs = std::filesystem;

// Drives a real editor window with mouse events, as a designer's hand would.
class Hand {
public:
    explicit Hand(EditorApp& app) : m_app(app) {}

    bool Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!m_app.Frame()) {
                return false;
            }
        }
        return true;
    }
    // Frames until `done` or `seconds` of wall time pass; true when done.
    bool Until(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) {
                return true;
            }
            if (!m_app.Frame()) {
                return done();
            }
        }
        return done();
    }
    void Move(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(m_app.window());
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        SDL_PushEvent(&e);
        m_app.Frame();
    }
    void Button(float x, float y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(m_app.window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        SDL_PushEvent(&e);
        m_app.Frame();
    }
    void Click(Vec2 at) {
        Move(at.x, at.y);
        Button(at.x, at.y, true);
        Button(at.x, at.y, false);
        m_app.Frame();
    }
    void Drag(Vec2 from, Vec2 to) {
        Move(from.x, from.y);
        Button(from.x, from.y, true);
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            Move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        Button(to.x, to.y, false);
        m_app.Frame();
    }
    // Clicks a labelled control of the panels.
    void Press(const std::string& label) {
        std::optional<WindowRect> r = m_app.ControlRect(label);
        ASSERT_TRUE(r.has_value()) << "no control '" << label << "' on screen";
        Click({r->CenterX(), r->CenterY()});
    }
    void ClickWorld(Vec2 world) { Click(m_app.WorldToWindow(world)); }
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("KAST_EDITOR_SHOTS")) {
            m_app.CaptureWindow(std::string(dir) + "/" + name);
            m_app.Frame();
        }
    }

private:
    EditorApp& m_app;
};

std::string ReadFile(const std::string& path) {
    std::string text;
    level_tool::ReadTextFile(path, text);
    return text;
}

TEST(EditorWindow, BuildsPlaysSavesAndSolvesALevelByMouse) {
    const fs::path dir = fs::temp_directory_path() / ("kast-edit-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    EditorOptions options;
    options.recoveryDir = (dir / "recovery").string();
    options.newLevels = (dir / "levels").string();
    options.width = 1440;
    options.height = 1000;
    auto app = std::make_unique<EditorApp>(options);
    std::string error;
    ASSERT_TRUE(app->Init(error)) << error << " (run under xvfb-run)";
    Hand hand(*app);
    ASSERT_TRUE(hand.Frames(3));

    // A blank frame: two side walls, the floor and the ceiling.
    hand.Press("New");
    ASSERT_EQ(PartCount(app->document().doc()), 4u);

    // A shelf across the level: a wall on the right, a pin on the left holding gems over the hero.
    hand.Press("Wall");
    hand.ClickWorld({1.5f, 0.0f});
    ASSERT_EQ(PartCount(app->document().doc()), 5u) << app->status();
    EXPECT_EQ(app->selection(), std::vector<size_t>{4});
    hand.Press("Pins");
    hand.Press("Pin, long, left");
    hand.ClickWorld({-1.0f, 0.0f});
    hand.Press("Pins");
    hand.Press("Heap of gems");
    hand.ClickWorld({-1.0f, 1.0f});
    hand.Press("Hero");
    hand.ClickWorld({-1.0f, -3.7f});
    const Json& parts = Parts(app->document().doc());
    ASSERT_EQ(parts.size(), 8u) << app->status();
    EXPECT_EQ(parts[5]["prefab"], "mechanics/pin_long");
    EXPECT_EQ(parts[6]["prefab"], "mechanics/container_gems");
    EXPECT_EQ(parts[7]["prefab"], "characters/hero");
    EXPECT_EQ(parts[7]["position"], Json::array({-1.0, -3.7}));

    // A value the level would not load with is refused and never enters the document.
    const std::string before = app->document().Text();
    EXPECT_FALSE(app->Commit("Set quest", [](Json& d) {
        SetPartField(d["level"], "", "MapLevelManager", 0, "questType", "SIDEWAYS");
    }));
    EXPECT_NE(app->status().find("refused"), std::string::npos) << app->status();
    EXPECT_EQ(app->document().Text(), before);
    EXPECT_NE(app->view(), nullptr);

    // Drag the wall by its middle onto the grid point next to it, then take that back.
    hand.Drag(app->WorldToWindow({1.5f, 0.0f}), app->WorldToWindow({1.6f, 0.0f}));
    EXPECT_EQ(Parts(app->document().doc())[4]["position"], Json::array({1.6, 0.0})) << app->status();
    hand.Press("Undo");
    EXPECT_EQ(Parts(app->document().doc())[4]["position"], Json::array({1.5, 0.0}));
    hand.Press("Undo");
    EXPECT_EQ(PartCount(app->document().doc()), 7u); // the hero is gone
    hand.Press("Redo");
    EXPECT_EQ(PartCount(app->document().doc()), 8u);
    EXPECT_TRUE(app->document().dirty());
    // Box-select the gems and the hero, copy them with the button, and take the copy back.
    hand.Drag(app->WorldToWindow({-2.0f, 1.6f}), app->WorldToWindow({-0.3f, -3.6f}));
    EXPECT_EQ(app->selection().size(), 3u); // the pin too: the box crosses it
    hand.Press("Duplicate");
    EXPECT_EQ(PartCount(app->document().doc()), 11u);
    hand.Press("Undo");
    EXPECT_EQ(PartCount(app->document().doc()), 8u);

    // Save, open again: the same document, and the file saved again keeps every byte.
    hand.Press("Save");
    const std::string path = app->document().path();
    ASSERT_FALSE(path.empty()) << app->status();
    EXPECT_FALSE(app->document().dirty());
    const std::string saved = ReadFile(path);
    ASSERT_TRUE(app->Open(path)) << app->status();
    EXPECT_EQ(PartCount(app->document().doc()), 8u);
    EXPECT_EQ(app->document().Text(), saved);
    hand.Press("Bake & validate");
    EXPECT_TRUE(app->checksPassed()) << (app->checks().empty() ? "" : app->checks().front());
    hand.Shot("editor_level.png");

    // Play: pull the pin with the mouse; the gems fall onto the hero. Stop brings the level back.
    hand.Press("Play");
    ASSERT_NE(app->play(), nullptr) << app->status();
    ASSERT_TRUE(hand.Until([&] { return app->play()->seconds() > 1.2; }, 20.0));
    hand.ClickWorld({-1.0f, 0.0f});
    hand.Until([&] { return app->play()->seconds() > 2.2; }, 20.0);
    hand.Shot("editor_play.png");
    EXPECT_TRUE(hand.Until([&] { return app->play()->outcome() == level_tool::PlayResult::Outcome::Win; }, 30.0));
    hand.Press("Stop");
    EXPECT_EQ(app->play(), nullptr);
    EXPECT_EQ(app->document().Text(), saved);
    EXPECT_FALSE(app->document().dirty());

    // Solve in the background, then replay the winning order.
    hand.Press("Solve");
    ASSERT_TRUE(hand.Until([&] { return app->solver().state() != SolverJob::State::Running; }, 120.0));
    ASSERT_EQ(app->solver().state(), SolverJob::State::Done) << app->solver().failure();
    const level_tool::SolveResult result = app->solver().result();
    EXPECT_EQ(result.moves, 1);
    EXPECT_EQ(result.wins, 1);
    EXPECT_FALSE(result.winningInput.empty());
    EXPECT_TRUE(app->solver().idle().Passes());
    hand.Frames(2);
    hand.Shot("editor_solved.png");
    hand.Press("Replay win");
    ASSERT_NE(app->play(), nullptr) << app->status();
    EXPECT_TRUE(app->play()->replaying());
    EXPECT_TRUE(hand.Until([&] { return app->play()->outcome() == level_tool::PlayResult::Outcome::Win; }, 60.0));
    hand.Press("Stop");

    // An edit left unsaved at close is asked about and kept for the next session.
    hand.Press("Wall");
    hand.ClickWorld({0.0f, 2.0f});
    ASSERT_TRUE(app->document().dirty());
    app->RequestClose();
    hand.Frames(2);
    EXPECT_TRUE(app->closeAsked());
    const std::string recovery = app->RecoveryPath();
    EXPECT_TRUE(fs::exists(recovery));
    hand.Press("Close without saving");
    EXPECT_FALSE(app->Frame());
    app.reset();
    EXPECT_EQ(ReadFile(path), saved);

    options.file = path;
    app = std::make_unique<EditorApp>(options);
    ASSERT_TRUE(app->Init(error)) << error;
    Hand again(*app);
    again.Frames(2);
    EXPECT_TRUE(app->recoveryOffered());
    again.Press("Recover it");
    EXPECT_EQ(PartCount(app->document().doc()), 9u);
    EXPECT_TRUE(app->document().dirty());
    app.reset();
    fs::remove_all(dir);
}

// A level saved among the game's sources comes with its bake; the editor lists it in the catalogue
// and records its solution, and the whole content then validates as `kast-level validate` does.
TEST(EditorWindow, SavesANewLevelIntoTheGameWithItsBakeCatalogueEntryAndSolution) {
    const std::string original = Content::Root();
    const fs::path content = fs::temp_directory_path() / ("kast-edit-content-" + std::to_string(::getpid()));
    fs::remove_all(content);
    fs::copy(original, content, fs::copy_options::recursive);
    Content::SetRoot(content.string());
    const int levels = static_cast<int>(level_tool::CatalogueLevels().size());
    {
        EditorOptions options;
        options.recoveryDir = (content / "recovery").string();
        EditorApp app(options);
        std::string error;
        ASSERT_TRUE(app.Init(error)) << error << " (run under xvfb-run)";
        Hand hand(app);
        hand.Frames(2);
        auto place = [&](const char* label, Vec2 at) {
            return app.Commit(std::string("Place ") + label,
                              [&](Json& d) { AddPart(d, FindPaletteEntry(label)->node, at); });
        };
        ASSERT_TRUE(place("Wall", {1.5f, 0.0f}));
        ASSERT_TRUE(place("Pin, long, left", {-1.0f, 0.0f}));
        ASSERT_TRUE(place("Heap of gems", {-1.0f, 1.0f}));
        ASSERT_TRUE(place("Hero", {-1.0f, -3.7f}));
        hand.Press("Save"); // a new level goes to the next free name among the sources
        ASSERT_TRUE(app.InContentSources()) << app.status();
        EXPECT_EQ(app.CatalogueNumber(), 0);
        const std::string source = level_tool::SourceFolder() + "/" + app.document().DisplayName();
        std::string baked;
        std::string fresh;
        ContentErrors faults;
        ASSERT_TRUE(level_tool::ReadContentText(level_tool::BakedPathFor(source), baked)) << app.status();
        ASSERT_TRUE(level_tool::BakeFile(source, fresh, faults));
        EXPECT_EQ(baked, fresh);

        hand.Frames(1);
        hand.Press("Add to the catalogue");
        EXPECT_EQ(app.CatalogueNumber(), levels + 1) << app.status();
        hand.Press("Solve");
        ASSERT_TRUE(hand.Until([&] { return app.solver().state() != SolverJob::State::Running; }, 120.0));
        ASSERT_EQ(app.solver().state(), SolverJob::State::Done) << app.solver().failure();
        EXPECT_EQ(app.solver().result().level, levels + 1);
        hand.Frames(2);
        hand.Press("Record as the level's solution");
        EXPECT_TRUE(fs::exists(content / level_tool::SolutionPathFor(level_tool::BakedPathFor(source)))) << app.status();
    }
    ContentErrors errors;
    level_tool::ValidateAll(errors);
    for (const ContentError& e : errors) {
        ADD_FAILURE() << e.ToString();
    }
    Content::SetRoot(original);
    fs::remove_all(content);
}

} // namespace
} // namespace kast::editor
