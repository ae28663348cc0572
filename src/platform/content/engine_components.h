#pragma once

namespace kast {

// Registers every engine component type under the name content files use ("RigidBody2D",
// "Camera", "Text", ...). Safe to call more than once.
void RegisterEngineComponents();

} // namespace kast
