#pragma once

namespace eng {

// Registers the engine's own component classes (bodies, colliders, sprites,
// widgets, sounds, animators) with the registry; later calls do nothing. The
// app does it at start; tests, benchmarks and fuzzers that load scenes call it too.
void RegisterEngineComponents();

} // namespace eng
