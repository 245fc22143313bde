/*
 * Keeps the list of enabled connectors and turns it into plain link records. Connectors enter and
 * leave the list as they are enabled and disabled. Links walks a copy of that list and reads each
 * module connector's partner and flags. One mutex covers both the list and the partners, while the
 * other values are atomics.
 */
#include "project/scene/build_connector_for_isometric.h"

namespace project {
namespace {

/// Guards the list, and every connector's partner.
std::mutex s_ConnectorMutex;
// Weak entries, so the list keeps no connector alive.
std::vector<Weak<BuildConnectorForIsometric>> s_EnabledConnectors;

}  // namespace

DESCRIBE(BuildConnectorForIsometric, "Project.Scene");
DESCRIBE(BuildConnectorAndInfoForIsometric, "Project.Scene");

// Copies the living connectors as strong references, so the caller can walk them without the lock.
// Links depends on this, because Connector takes the same mutex, which is not recursive.
std::vector<Ref<BuildConnectorForIsometric>> BuildConnectorForIsometric::Instances() {
  const std::lock_guard lock(s_ConnectorMutex);
  std::vector<Ref<BuildConnectorForIsometric>> connectors;
  for (const auto& enabled : s_EnabledConnectors) {
    if (Ref<BuildConnectorForIsometric> connector = enabled) connectors.push_back(std::move(connector));
  }
  return connectors;
}

void BuildConnectorForIsometric::OnEnabled() {
  const std::lock_guard lock(s_ConnectorMutex);
  s_EnabledConnectors.emplace_back(this);
}

void BuildConnectorForIsometric::OnDisabled() {
  const std::lock_guard lock(s_ConnectorMutex);
  // Entries whose connector no longer exists are swept out as well.
  std::erase_if(s_EnabledConnectors, [this](const auto& enabled) { return !enabled || Same(enabled, this); });
}

std::vector<BuildConnectorAndInfoForIsometric::Link> BuildConnectorAndInfoForIsometric::Links() {
  std::vector<Link> links;
  for (const Ref<BuildConnectorForIsometric>& instance : Instances()) {
    const Ref<BuildConnectorAndInfoForIsometric> connector = As<BuildConnectorAndInfoForIsometric>(instance);
    if (!connector) continue;
    // A partner that is not a module's connector fails the cast, so the link has no partner uid,
    // yet its flags are still reported.
    const Ref<BuildConnectorAndInfoForIsometric> partner =
        As<BuildConnectorAndInfoForIsometric>(connector->Connector());
    links.push_back({.module = connector->EntityUid(),
                     .partner = partner ? std::optional(partner->EntityUid()) : std::nullopt,
                     .toMainBase = connector->ConnectorToMainBase(),
                     .toMain = connector->ConnectorToMain()});
  }
  return links;
}

Ref<BuildConnectorForIsometric> BuildConnectorAndInfoForIsometric::Connector() const {
  const std::lock_guard lock(s_ConnectorMutex);
  // The strong reference is made before the lock is released, so SetConnector cannot change the
  // partner halfway.
  return m_Connector;
}

void BuildConnectorAndInfoForIsometric::SetConnector(Ptr<BuildConnectorForIsometric> partner) {
  const std::lock_guard lock(s_ConnectorMutex);
  m_Connector = partner;
}

}  // namespace project
