#pragma once

namespace kast {

// Registers every game component type under the name content files use. Each game folder
// registers its own types in its registry.cpp.
void RegisterGameComponents();

void RegisterGameFlowComponents();   // src/game
void RegisterMechanicsComponents();  // src/mechanics
void RegisterCharacterComponents();  // src/characters
void RegisterMetagameComponents();   // src/metagame
void RegisterFrontendComponents();   // src/frontend
void RegisterServiceComponents();    // src/services

} // namespace kast
