// The camera stack that the camera tests drive, for fixtures of any base.
#pragma once

#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/render/components/camera.h"
#include "project/bound/camera/camera_transform_manager.h"
#include "project/common.h"

namespace project {

/// A main camera with a brain, a virtual camera under it following the hero from 10 behind, and the manager of the
/// camera requests. The manager is ready a few frames after Build.
struct CameraRig {
  void Build() {
    hero = SceneObject::Create("Hero");
    const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    eye->AddComponent<CameraBrain>();
    const Ptr<SceneObject> rig = SceneObject::Create("Virtual", eye);
    body = rig->AddComponent<Transposer>();
    body->followOffset = {0, 0, -10};
    camera = rig->AddComponent<VirtualCamera>();
    camera->follow = hero->GetTransform();
    manager = SceneObject::Create("Cameras")->AddComponent<CameraTransformManager>();
  }

  Ptr<SceneObject> hero;
  Ptr<Transposer> body;
  Ptr<VirtualCamera> camera;
  Ptr<CameraTransformManager> manager;
};

}  // namespace project
