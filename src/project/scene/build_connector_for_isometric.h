// The connectors by which a ship's modules are joined to each other and to the main ship.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

// TODO(scene): its id, footprint, direction and grid, and its alignment before the first frame.
class BuildConnectorForIsometric : public Component {
  REFLECTED(BuildConnectorForIsometric);

 public:
  /// The enabled connectors of both classes, in the order in which they were enabled. Any thread.
  static std::vector<Ref<BuildConnectorForIsometric>> Instances();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

/// A module's connector, which knows what it meets. The main thread writes it, and any thread may read it.
// TODO(scene): the check and the rebuild that find the partner, and set all of this.
class BuildConnectorAndInfoForIsometric : public BuildConnectorForIsometric {
  REFLECTED(BuildConnectorAndInfoForIsometric);

 public:
  /// One connector, as the dock's rules see it.
  struct Link {
    Uid module = 0;
    /// The module of the connector that it meets, if that is a module's.
    std::optional<Uid> partner;
    bool toMainBase = false;
    bool toMain = false;
  };
  /// Those of Instances.
  static std::vector<Link> Links();

  /// Its module's entity.
  Uid EntityUid() const { return m_EntityUid; }
  void SetEntityUid(Uid uid) { m_EntityUid = uid; }
  /// The connector that it meets, or none.
  Ref<BuildConnectorForIsometric> Connector() const;
  void SetConnector(Ptr<BuildConnectorForIsometric> partner);
  /// That connector is the main ship's.
  bool ConnectorToMainBase() const { return m_ConnectorToMainBase; }
  void SetConnectorToMainBase(bool value) { m_ConnectorToMainBase = value; }
  /// Its module is joined to the main ship, be it through others.
  bool ConnectorToMain() const { return m_ConnectorToMain; }
  void SetConnectorToMain(bool value) { m_ConnectorToMain = value; }

 private:
  std::atomic<Uid> m_EntityUid = 0;
  std::atomic<bool> m_ConnectorToMainBase = false;
  std::atomic<bool> m_ConnectorToMain = false;
  Weak<BuildConnectorForIsometric> m_Connector;
};

}  // namespace project
