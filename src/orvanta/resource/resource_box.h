#pragma once

#include "orvanta/resource/resource.h"

namespace orvanta {

/// Opens the boxes of one resource type into counts by tid. A described subclass is found at start-up; of two for one
/// type, the later in the registry is used. Handlers are shared by all threads, so they keep no state.
class ResourceBox : public Reflected {
  REFLECTED(ResourceBox);

 public:
  /// Boxes nested deeper than this are taken for a cycle in the tables, which is an Error.
  static constexpr int kMaxLevel = 256;

  /// Opens one box and adds its contents to `map`. False when it has no handler, or the handler refuses.
  static bool Open(Tid resourceTid, const Any& param, CountMap& map);

 protected:
  virtual Tid ResourceType() const = 0;
  /// Opens one box by calling AddResource for each content, or refuses. `level` is 0 for the box that the caller asked
  /// for, and one more for each box around it.
  virtual bool Run(Tid resourceTid, int level, const Any& param) = 0;

  /// A content that is a box is opened in turn; it stays a box if that is refused.
  void AddResource(Tid resourceTid, int64_t count, int level, const Any& param);

 private:
  friend class ResourceManager;

  static void InitializeHandler();
  static Ptr<ResourceBox> HandlerOf(Tid resourceTid);

  bool RunInto(CountMap& map, Tid resourceTid, int level, const Any& param);
};

}  // namespace orvanta
