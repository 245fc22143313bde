// How units make themselves known to the runtime and to the packer. A class of its own says COMPUTE_UNIT; the members
// of a family are one class, and a line each, or a pattern that finds their codes by their names:
//
//     ON_LOAD(CountingLoops) {
//       DeclareUnit<CountingLoop>("CULoopByTimes", ComputeUnitCode::LOOP_BY_TIMES);
//       for (const std::string_view verb : {"Remove", "Abandon"})
//         DeclareNamed<CUBuffRemove>(ComputeUnitCode::Numbers(), Format("CUBuff{0}ByTid", verb));
//     }
#pragma once

#include "tarnwick/common.h"
#include "tarnwick/table/column_type.h"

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
  /// Of a unit that replaces one of an earlier library, such as the server's twin of a client's unit: the same
  /// properties as that one. One that replaces none is logged when the units are made.
  DeclaredUnit UsesAsItReplaces() const;

 private:
  friend class UnitRegistry;
  explicit DeclaredUnit(size_t position) : m_Position(position) {}

  /// Of a name that found no code, which the calls ignore.
  static constexpr size_t kNone = SIZE_MAX;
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
  /// The names given to DeclareNamed that found no code. CreateAll logs each as an error.
  static std::vector<std::string> NamesWithoutCode();

 private:
  template <class Unit, class... Arguments>
  friend DeclaredUnit DeclareNamed(std::span<const NamedNumber> codes, UnitName name, Arguments... arguments);
  static DeclaredUnit Unmatched(UnitName name);
};

/// The code that a unit's name spells: "CUBuffAddByTid" is BUFF_ADD_BY_TID, "CUFTalkSet" F_TALK_SET,
/// "CUClientParamVector2Int" CLIENT_PARAM_VECTOR2_INT. Each capital starts a word. None if no code matches.
const NamedNumber* CodeOfName(std::span<const NamedNumber> codes, std::string_view unitName);

template <class Unit, class... Arguments>
DeclaredUnit DeclareUnit(UnitName name, Tid tid, Arguments... arguments) {
  return UnitRegistry::Add(std::move(name), tid, typeid(Unit), [=] { return Make<Unit>(arguments...); });
}

/// Declares a member of a family whose name spells its code (CodeOfName), among `codes`: ComputeUnitCode::Numbers().
template <class Unit, class... Arguments>
DeclaredUnit DeclareNamed(std::span<const NamedNumber> codes, UnitName name, Arguments... arguments) {
  const NamedNumber* code = CodeOfName(codes, name.name);
  if (!code) return UnitRegistry::Unmatched(std::move(name));
  return DeclareUnit<Unit>(std::move(name), code->value, arguments...);
}

/// Declares each of `names` the same way, as one class with the same arguments: a unit and its twins, such as the one
/// of the name "...ForMemory" that takes its operands from memory. Each name is written whole, so that a search finds
/// it.
template <class Unit, class... Arguments>
void DeclareNamedEach(std::span<const NamedNumber> codes, std::initializer_list<const char*> names,
                      Arguments... arguments) {
  for (const char* name : names) DeclareNamed<Unit>(codes, name, arguments...);
}

}  // namespace tarnwick

/// Stands after the class, in a .cpp file; calls of DeclaredUnit may follow.
#define COMPUTE_UNIT(Class, tid) \
  [[maybe_unused]] static const ::tarnwick::DeclaredUnit s_Declared##Class = ::tarnwick::DeclareUnit<Class>(#Class, tid)
