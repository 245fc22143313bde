// Components that scene authors place for other code to find by type and fill or read.
#pragma once

#include "binding/provider/storage/storage.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace display {
class Animator;
}  // namespace display

namespace binding {
class DataProvider;
class DPReference;
}  // namespace binding

namespace project {

/// Holds a string storage for the binding nodes of its scene.
class ErrorReceiver : public Component {
  REFLECTED(ErrorReceiver);

 public:
  Weak<binding::DPStorageForString> storageForString;
};

/// On the fishing result form: the references that the opener points at its own providers.
class FishingFormHelper : public Component {
  REFLECTED(FishingFormHelper);

 public:
  Weak<binding::DPReference> fishTid;
  Weak<binding::DPReference> Weight;
};

/// On a talk function button: the talking sprite's uid, and whether this button is the current trigger.
class InteractionButtonReceiver : public Component {
  REFLECTED(InteractionButtonReceiver);

 public:
  Weak<binding::DPStorageForInt64> spriteUid;
  Weak<binding::DPReference> isCurrentTrigger;
};

/// On a pelican delivery sprite: what the delivery-order renderers play. The camera follows `focalPoint`.
class PelicanHelper : public Component {
  REFLECTED(PelicanHelper);

 public:
  Weak<Transform> parent;
  Weak<Transform> focalPoint;
  Weak<Animator> animator;
  std::string pelicanDeliver;
  std::string pelicanFly;
  Weak<SceneObject> clockObj;
  Weak<Animator> clockAnim;
  std::string clockDisappear;
  Weak<SceneObject> rewardObj;
  Weak<Animator> rewardAnim;
  std::string rewardOpen;
  std::string rewardDisappear;
  Weak<Animator> boxAnim;
  std::string deliver;
};

/// Takes part in the sailing lines while enabled, with the island and the position that its line joins.
class SailingLineAcceptor : public Component {
  REFLECTED(SailingLineAcceptor);

 public:
  /// A stand-in line graphic whose look the drawn line copies.
  Weak<Component> targetLine;
  Weak<binding::DataProvider> islandDataProvider;
  Weak<binding::DataProvider> islandPositionDataProvider;

  /// The enabled acceptors of each line's object, in order of registration; an emptied list stays. Main thread.
  static void Register(Ptr<Component> line, Ptr<SailingLineAcceptor> acceptor);
  static void Unregister(Ptr<Component> line, Ptr<SailingLineAcceptor> acceptor);
  /// None when the line was never registered.
  static const std::vector<Weak<SailingLineAcceptor>>* AcceptorsOf(Ptr<Component> line);

 protected:
  void OnEnabled() override { Register(targetLine, this); }
  void OnDisabled() override { Unregister(targetLine, this); }
};

/// Scales `transform` so that its object's sprite shows at 100 pixels a unit whatever its size.
class SpriteResourceScale : public Component {
  REFLECTED(SpriteResourceScale);

 public:
  Weak<Transform> transform;

 protected:
  void OnEnabled() override;
};

}  // namespace project
