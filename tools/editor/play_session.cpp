/*
 * Runs a level inside the editor, either by hand or as a replay. Both starts go through Load,
 * which serves the source and builds the game; a replay then adds a driver. Whether m_driver is
 * set decides who steps the world, where input comes from and which clock counts. Input, audio and
 * content are global, so the destructor resets input and clears the content cache.
 */
#include "editor/play_session.h"

#include "level_tool/served_level.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace kast::editor {

bool PlaySession::Load(const level_tool::LevelSource& source, std::string& error) {
    ContentErrors errors;
    level_tool::ServedLevel served;
    // Serving comes first, because the game is then created by the level number that serving
    // returns.
    if (!level_tool::ServeSource(source, served, errors)) {
        error = errors.empty() ? std::string("the level does not bake") : errors.front().ToString();
        return false;
    }
    m_levelNumber = served.levelNumber;
    m_game = std::make_unique<level_tool::HeadlessGame>(served.levelNumber);
    if (!m_game->loaded()) {
        error = "the play scene did not load";
        m_game.reset();
        return false;
    }
    Audio::UseDeviceOrNull();
    m_started = Time::time;
    return true;
}

bool PlaySession::Start(const level_tool::LevelSource& source, std::string& error) {
    return Load(source, error);
}

bool PlaySession::StartReplay(const level_tool::LevelSource& source, const InputScript& script, std::string& error) {
    if (!Load(source, error)) {
        return false;
    }
    // The session plays its own copy, so the caller's script need not outlive this call.
    m_script = script;
    m_driver.emplace(m_game->world());
    m_driver->Play(m_script);
    return true;
}

PlaySession::~PlaySession() {
    // The driver was built on the game's world, so it goes before the game.
    m_driver.reset();
    m_game.reset();
    Input::Reset();
    // What the play served goes with it: the next build reads the files again.
    Content::ClearCache();
}

void PlaySession::Frame(float dt) {
    if (!m_game) {
        return;
    }
    if (m_driver) {
        m_driver->Frame();
    } else {
        // Input is closed after the world's frame, so that frame still sees it.
        m_game->world().Frame(dt);
        Audio::Backend().Update(dt);
        Input::EndFrame();
    }
}

void PlaySession::Render(Renderer& renderer) {
    Camera* cam = Camera::main();
    renderer.BeginFrame(cam != nullptr ? cam->backgroundColor : Color{0, 0, 0, 1});
    if (m_game) {
        m_game->world().Render(renderer);
    }
    renderer.EndFrame();
}

void PlaySession::PointerDown(Vec2 screen) {
    // During a replay the mouse is ignored, or it would mix with the scripted input.
    if (!m_driver) {
        Input::PointerDown(screen);
    }
}

void PlaySession::PointerMove(Vec2 screen) {
    if (!m_driver) {
        Input::PointerMove(screen);
    }
}

void PlaySession::PointerUp(Vec2 screen) {
    if (!m_driver) {
        Input::PointerUp(screen);
    }
}

double PlaySession::seconds() const { return m_driver ? m_driver->elapsed() : Time::time - m_started; }

} // namespace kast::editor
