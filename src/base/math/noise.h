#pragma once

namespace base {

/// Smooth noise over the plane, from 0 to 1, the same on every machine. It is 0.5 at whole coordinates, and features
/// are about one unit wide, so scale the point for coarser or finer noise.
float PerlinNoise(float x, float y);

}  // namespace base
