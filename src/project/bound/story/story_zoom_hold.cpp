// Story points wait while the camera zooms to a scene's fixed size, and back.
#include "project/bound/camera/camera_ortho_size.h"
#include "project/bound/story/story_manager.h"

namespace project {

ON_LOAD(StoryWaitsForZooms) {
  CameraZoomHolds::zoomStarted = [](Ptr<RefCounted> zoom) { StoryManager::AddToPreventList(zoom); };
  CameraZoomHolds::zoomEnded = [](Ptr<RefCounted> zoom) { StoryManager::RemoveFromPreventList(zoom); };
}

}  // namespace project
