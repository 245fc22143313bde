// The four things that a flow can do with buffs. A unit of one's own derives from one of these and says which buffs.
#pragma once

#include "tarnwick/runtime/compute_unit.h"

namespace tarnwick {

/// Puts buffs on the flow's entity. It fails with the error BUFF_EXIST for one that is there already, and
/// BUFF_NOT_EXIST for one that the catalogue lacks.
class CUBuffAdd : public ComputeUnit {
 public:
  Status Run(ComputeUnitParam& param) override;

 protected:
  virtual std::vector<Tid> BuffTides(ComputeUnitParam& param) const = 0;
  /// Those to take off first.
  virtual std::vector<Tid> RemoveBuffTides(ComputeUnitParam& param) const { return {}; }
};

/// A unit that acts on the buffs whose tids pass a test.
class CUBuff : public ComputeUnit {
 public:
  using Test = std::function<bool(Tid buffTid)>;
  /// Reads a step's operands, and gives the test.
  using Selector = std::function<Test(const ComputeUnitParam&)>;

  // By the slot of that role, a static value or an input.
  static Selector ByTid(Role tid);
  static Selector ByTides(Role tids);
  static Selector ByGroup(Role group);
  static Selector ByType(Role type);
  static Selector ByCondition(Role condition);
  static Selector All();

  explicit CUBuff(Selector selector) : m_Selector(std::move(selector)) {}

 protected:
  Test Predicate(const ComputeUnitParam& param) const { return m_Selector(param); }

 private:
  Selector m_Selector;
};

/// Takes them off the flow's entity.
class CUBuffRemove : public CUBuff {
 public:
  using CUBuff::CUBuff;
  Status Run(ComputeUnitParam& param) override;
};

/// Makes them apply to the running flow: those of the entity or of an ancestor, and of the entities which that one
/// owns.
class CUBuffExtract : public CUBuff {
 public:
  /// An `entityLevel` of 1 is the flow's own entity, 2 its parent.
  CUBuffExtract(Selector selector, Role entityLevel) : CUBuff(std::move(selector)), m_EntityLevel(entityLevel) {}
  Status Run(ComputeUnitParam& param) override;

 private:
  static void Extract(ComputeUnitParam& param, const Entity& entity, const Test& test);

  Role m_EntityLevel;
};

/// Stops them from applying to the running flow. The entities keep them.
class CUBuffAbandon : public CUBuff {
 public:
  using CUBuff::CUBuff;
  Status Run(ComputeUnitParam& param) override;
};

}  // namespace tarnwick
