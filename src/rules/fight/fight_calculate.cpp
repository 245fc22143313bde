/*
 * Derives the maximum and current attribute maps from the base map, and works out hits from them.
 * Reset reads the base map and writes the other two; CalcHarm takes attack and critical chance
 * from the attacker's maximum map, so a changed base counts there only after Reset. The outcome of
 * a hit lands in the target's current map. Harm is computed in 128-bit integers, while Reset and
 * the HP step use doubles that ToServerInt64 converts.
 */
#include "rules/fight/fight_calculate.h"

#include "base/system/random.h"
#include "rules/table/fight.schema.h"

namespace rules {

namespace {

using Code = FightAttributeTypeCode;
using Calc = FightAttributeCalcTypeCode;

// An absent id reads as 0, just like a stored 0; Has tells the two apart.
int64_t Read(const fight::AttributeMap& map, int64_t id) {
  Ref<Int64> value = map.GetItem(id);
  return value ? value->Value() : 0;
}

bool Has(const fight::AttributeMap& map, int64_t id) { return static_cast<bool>(map.GetItem(id)); }

/// An attribute's type row. Without one the attribute cannot be read: a configuration error, which stops the step at
/// that id.
RowPtr<FightAttributeTypeTable> TypeRow(int64_t id) {
  auto row = FightAttributeTypeTable::Get(id);
  if (!row) throw AbsentError(Format("FightAttributeTypeTable has no row {0}", id));
  return row;
}

// At least 1, so that CalcHarm can divide by it.
int64_t Unit(int64_t id) { return std::max<int64_t>(TypeRow(id)->base_value, 1); }

int64_t Clamp(__int128_t value) {
  return value > INT64_MAX ? INT64_MAX : value < INT64_MIN ? INT64_MIN : static_cast<int64_t>(value);
}

/// A product that saturates instead of overflowing; the operands of harm are far below where that matters.
__int128_t Multiply(__int128_t a, __int128_t b) {
  __int128_t product;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  const bool negative = (a < 0) != (b < 0);
  // About 2^125 in size, which leaves room to double it or add to it within 128 bits.
  return negative ? -(static_cast<__int128_t>(INT64_MAX) << 62) : static_cast<__int128_t>(INT64_MAX) << 62;
}

}  // namespace

int32_t FightCalculate::Draw(int32_t low, int32_t high) { return Random::SeededByLocalTicks().Int32(low, high); }

int64_t FightCalculate::ToServerInt64(double value) {
  // NaN fails both comparisons, so the negated test catches it too. The test must come before the
  // cast, which is undefined for values out of range.
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(value);
}

__int128_t FightCalculate::RoundHalfAway(__int128_t n, __int128_t d) {
  if (d < 0) n = -n, d = -d;
  const __int128_t whole = n / d;
  const __int128_t rest = n % d;  // has the sign of n
  // For -7 / 2, whole is -3 and rest is -1; twice the rest reaches the divisor, so the result is
  // -4.
  if (rest >= 0 ? 2 * rest >= d : -2 * rest >= d) return n < 0 ? whole - 1 : whole + 1;
  return whole;
}

void FightCalculate::Reset(fight::Attribute& attr) {
  for (const auto& [id, base] : attr.BaseAttributeMap->Value()) {
    auto row = TypeRow(id);
    const double baseValue = static_cast<double>(base->Value());
    const double add = static_cast<double>(Read(*attr.BaseAttributeMap, row->addition));
    auto additionRow = row->addition != 0 ? FightAttributeTypeTable::Get(row->addition) : nullptr;
    const double unit = additionRow ? static_cast<double>(additionRow->base_value) : 0;
    const double ratio = unit >= 1 ? add / unit : 0;
    // With base 5, addition 50 and unit 100 this is 1.5 × 5 = 7.5, cut to 7. An addition below
    // minus one unit gives 0, not a negative value.
    const int64_t v = ToServerInt64(std::max((1 + ratio) * baseValue, 0.0));
    switch (row->calc) {
      case Calc::NORMAL:
        attr.AttributeMap->SetItem(id, v);
        attr.MaxAttributeMap->SetItem(id, v);
        break;
      case Calc::CONSUME: {
        const int64_t oldMax = Read(*attr.MaxAttributeMap, id);
        const int64_t newMax = v;
        if (newMax > oldMax) {
          // A raised maximum lifts the current value by the same amount: 30 of 100 becomes 50 of
          // 120. A current value that is absent or below 1 stays as it is, so a higher maximum
          // does not revive what is used up.
          if (Has(*attr.AttributeMap, id) && Read(*attr.AttributeMap, id) >= 1) {
            const int64_t gained = SaturatingAdd(Read(*attr.AttributeMap, id), newMax - oldMax);
            attr.AttributeMap->SetItem(id, std::min(gained, newMax));
          }
        } else if (Read(*attr.AttributeMap, id) > newMax) {
          attr.AttributeMap->SetItem(id, newMax);
        }
        attr.MaxAttributeMap->SetItem(id, newMax);
        break;
      }
      case Calc::BOOLEAN: {
        // Taken from the base itself, so an addition has no effect on a flag.
        const int64_t flag = std::clamp<int64_t>(base->Value(), 0, 1);
        attr.AttributeMap->SetItem(id, flag);
        attr.MaxAttributeMap->SetItem(id, flag);
        break;
      }
      default:
        break;  // additions only scale other attributes
    }
  }
}

bool FightCalculate::CalcHarm(fight::Attribute& attacker, fight::Attribute& target) {
  const bool harmless =
      (Has(*attacker.BaseAttributeMap, Code::NO_HARM_ATTACK) &&
       Read(*attacker.BaseAttributeMap, Code::NO_HARM_ATTACK) >= 1) ||
      (Has(*target.BaseAttributeMap, Code::INVINCIBLE) && Read(*target.BaseAttributeMap, Code::INVINCIBLE) >= 1);
  // Returns before any draw, leaving the target's HP and CRITICAL_STATE as they were.
  if (harmless) {
    target.AttributeMap->SetItem(Code::HARM, int64_t{0});
    target.AttributeMap->SetItem(Code::REAL_HARM, int64_t{0});
    return true;
  }
  int64_t atk = Read(*attacker.MaxAttributeMap, Code::ATTACK);
  const int64_t atkMax = Read(*attacker.MaxAttributeMap, Code::ATTACK_MAX);
  const int64_t crit = Read(*attacker.MaxAttributeMap, Code::CRITICAL);
  const int64_t harmAdd = Read(*attacker.BaseAttributeMap, Code::HARM_ADDITION);
  const int64_t uAtk = Unit(Code::ATTACK), uMax = Unit(Code::ATTACK_MAX), uCrit = Unit(Code::CRITICAL),
                uHarm = Unit(Code::HARM_ADDITION);

  // The draws' bounds are 32-bit. Each seeds its own generator from the clock, so the two draws of a hit, and the
  // hits of one tick, may start from the same seed.
  const int64_t roll = Draw(0, static_cast<int32_t>(std::min<int64_t>(uCrit, INT32_MAX)));
  const bool critical = crit >= roll;
  target.AttributeMap->SetItem(Code::CRITICAL_STATE, int64_t{critical ? 1 : 0});

  // Compares atkMax / uMax with atk / uAtk by cross-multiplying, which loses no fraction.
  if (Multiply(atkMax, uAtk) > Multiply(atk, uMax)) {
    // The 1 makes the top value drawable, as Draw excludes its upper bound. With atk 10 in unit 1
    // and atkMax 150 in unit 10, high is 16 and the draw gives 10 to 15.
    const int64_t high = Clamp(Multiply(atkMax, uAtk) / uMax + 1);
    const auto low32 = static_cast<int32_t>(std::clamp<int64_t>(atk, INT32_MIN, INT32_MAX));
    const auto high32 = static_cast<int32_t>(std::clamp<int64_t>(high, INT32_MIN, INT32_MAX));
    if (high32 > low32) atk = Draw(low32, high32);
  }
  // atk / uAtk × (1 + harmAdd / uHarm) × m, exactly.
  const __int128_t numerator = Multiply(Multiply(atk, static_cast<__int128_t>(uHarm) + harmAdd), critical ? 2 : 1);
  const __int128_t denominator = Multiply(uAtk, uHarm);
  // Attack 15 in unit 1 with an addition of 50 in unit 100 gives 2250 / 100 = 22.5, so 23; a
  // critical hit gives 45. Even a zero attack does 1.
  const int64_t harm = std::max<int64_t>(Clamp(RoundHalfAway(numerator, denominator)), 1);

  const int64_t hp = Read(*target.AttributeMap, Code::HP);
  auto hpRow = TypeRow(Code::HP);
  const double u = std::max<double>(static_cast<double>(hpRow->base_value), 0);
  // Harm counts whole units while HP is stored in its own scale: with unit 100, HP 1000 and harm 3
  // leave 700, so REAL_HARM is 300 but HARM is 3.
  const int64_t newHp =
      u == 0 ? 0 : std::max<int64_t>(ToServerInt64(u * (static_cast<double>(hp) / u - static_cast<double>(harm))), 0);
  target.AttributeMap->SetItem(Code::HP, newHp);
  target.AttributeMap->SetItem(Code::HARM, harm);
  target.AttributeMap->SetItem(Code::REAL_HARM, hp - newHp);
  return true;
}

}  // namespace rules
