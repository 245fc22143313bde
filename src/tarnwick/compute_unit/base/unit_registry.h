// How units make themselves known to the runtime and to the packer. A class of its own says COMPUTE_UNIT; the members
// of a family are one class with its ids as constructor arguments:
//
//     ON_LOAD(CountingLoops) {
//       DeclareUnit<CountingLoop>("CULoopByTimes", LOOP_BY_TIMES, Operand::Static(LOOP_BY_TIMES_TIMES));
//       ...
//     }
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

class ComputeUnit;

/// A unit's name for messages, and where it is declared.
struct UnitName {
  UnitName(const char* name, std::string_view library = ISLAND_LIBRARY) : name(name), library(library) {}
  UnitName(std::string name, std::string_view library = ISLAND_LIBRARY) : name(std::move(name)), library(library) {}

  std::string name;
  std::string_view library;
};

/// Goes on describing a unit that has just been declared.
class DeclaredUnit {
 public:
  /// Every dynamic property that it touches, by its own ids. It sees no others, and a write to one is lost.
  DeclaredUnit Uses(const std::vector<Tid>& dynamicProperties) const;
  DeclaredUnit TakesRequestParam(bool takes = true) const;

 private:
  friend class UnitRegistry;
  explicit DeclaredUnit(size_t position) : m_Position(position) {}

  size_t m_Position;
};

/// Filled before main. Of two units with one tid, that of the later library holds.
class UnitRegistry {
 public:
  using Factory = std::function<Ref<ComputeUnit>()>;

  static DeclaredUnit Add(UnitName name, Tid tid, const std::type_info& unitClass, Factory create);
  /// A new instance for each tid.
  static std::unordered_map<Tid, Ref<ComputeUnit>> CreateAll();
  /// Ascending.
  static std::vector<Tid> Tids();
  /// -1 for a class that is not declared.
  static Tid TidOf(const std::type_info& unitClass);
};

template <class Unit, class... Arguments>
DeclaredUnit DeclareUnit(UnitName name, Tid tid, Arguments... arguments) {
  return UnitRegistry::Add(std::move(name), tid, typeid(Unit), [=] { return Make<Unit>(arguments...); });
}

}  // namespace tarnwick

/// Stands after the class, in a .cpp file; calls of DeclaredUnit may follow.
#define COMPUTE_UNIT(Class, tid) \
  [[maybe_unused]] static const ::tarnwick::DeclaredUnit s_Declared##Class = ::tarnwick::DeclareUnit<Class>(#Class, tid)
