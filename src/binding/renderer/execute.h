// What the components that run flows have in common.
#pragma once

#include "binding/common.h"
#include "engine/scene/component.h"
#include "tarnwick/runtime/flow_request.h"

namespace binding {

/// A component that runs a flow.
class IExecute {
 public:
  struct RequestParam {
    RECORD(RequestParam);
    Tid computeUnitTid = 0;
    /// Encoded, as by ICodec::EncodeServer.
    std::string param;
  };

  /// Whether FlowTid names a flow template, which stands for the entity's own flow that implements it.
  virtual bool UseTemplate() const = 0;
  virtual Tid FlowTid() const = 0;
  /// In the order in which the flow takes them.
  virtual std::span<const RequestParam> RequestParams() const = 0;

  /// The request for that entity, or for 0 to create one. Nothing if the flow cannot be found.
  std::optional<FlowRequest> MakeRequest(Uid entityUid) const;

 protected:
  ~IExecute() = default;
};

/// What a parameter whose provider has no value does to the others.
enum class MissingParam {
  Stop,      ///< Leaves the later ones as they are: nothing will be run with them.
  KeepBytes  ///< Keeps what that one had, and goes on with the later ones.
};

/// Encodes into `params` what the DPRequestParam on the component's object provides now; the two lists are parallel.
/// False if one of its providers has no value.
bool RefreshRequestParams(const Component& component, std::span<IExecute::RequestParam> params,
                          MissingParam missing = MissingParam::Stop);

/// The entity's first flow that implements the template. When there is none, the reason is logged.
std::optional<Tid> FindFlowByTemplate(Uid entityUid, Tid templateTid);

}  // namespace binding
