// Registers every game component type with the content loader.
namespace kast {
void RegisterGameComponents() {}
} // namespace kast
