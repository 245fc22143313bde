#include "project/tilemap/collider_combine_2d.h"

namespace project {

DESCRIBE(ColliderCombine2D, "Project.Tilemap");

}  // namespace project
