#pragma once

namespace engine {

// Static bodies never move on their own; kinematic ones move only where code puts them
// (and push dynamic bodies on the way); dynamic ones are driven by gravity, forces and contacts.
enum class BodyType { Static, Kinematic, Dynamic };

} // namespace engine
