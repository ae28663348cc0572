#pragma once

#include <memory>
#include <optional>
#include <string>

#include "level_tool/game_process.h"
#include "level_tool/level_source.h"
#include "platform/app/driver.h"
#include "platform/app/input_script.h"

namespace kast {
class Renderer;
}

namespace kast::editor {

// The level open in the editor, played inside it exactly as the game plays it: the document is
// baked in memory, served where its file would be, and the play scene loads it at its place in
// the catalogue, set up as every headless play and every solver play is (empty store, seed 1).
// The designer plays with the mouse, or the session replays an input (the solver's winning
// order) frame for frame as the solver played it. Ending the session drops everything it built;
// the document was never touched.
class PlaySession {
public:
    // False with `error` when the level does not bake or the play scene does not load.
    bool Start(const level_tool::LevelSource& source, std::string& error);
    // Replays `script` from the first frame instead of taking the mouse.
    bool StartReplay(const level_tool::LevelSource& source, const InputScript& script, std::string& error);
    ~PlaySession();

    // One frame: `dt` real seconds when played by hand; a replay always steps 1/60 s.
    void Frame(float dt);
    void Render(Renderer& renderer);

    // The mouse, in the view's pixels with the origin at the bottom left.
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);

    bool replaying() const { return m_driver.has_value(); }
    double seconds() const;
    level_tool::PlayResult::Outcome outcome() const { return level_tool::CurrentOutcome(); }
    int levelNumber() const { return m_levelNumber; }

private:
    bool Load(const level_tool::LevelSource& source, std::string& error);

    std::unique_ptr<level_tool::HeadlessGame> m_game;
    std::optional<Driver> m_driver;
    InputScript m_script;
    double m_started = 0.0;
    int m_levelNumber = 0;
};

} // namespace kast::editor
