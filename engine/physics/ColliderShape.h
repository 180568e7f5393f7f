/*
 * Lists the four kinds of geometry a collider can have.
 */
#pragma once

namespace engine {

enum class ColliderShape { Box, Sphere, Capsule, TriangleMesh };

} // namespace engine
