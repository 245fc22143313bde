// What the declarations of units are checked for: slots by roles that the unit has, dynamic properties that it
// declares, codes that the names of a family's members spell.
#include <gtest/gtest-spi.h>

#include "support/tarnwick/logic_test.h"
#include "tarnwick/compute_unit/base/family_unit.h"

namespace tarnwick {
namespace {

/// Outside the schema, so it has no slots at all.
constexpr Tid kWrongSlotUnit = 65'000'000, kUndeclaredWriter = kWrongSlotUnit + 64, kOtherReader = kWrongSlotUnit + 128,
              kTwinnedUnit = kWrongSlotUnit + 192;

/// Reads a slot that its entry in the schema lacks, as one copied from a neighbour would.
class CUWrongSlot : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override { return SucceedIf(Read<int64_t>(param, role::TIMES) > 0); }
};
COMPUTE_UNIT(CUWrongSlot, kWrongSlotUnit);

/// Declares DURABILITY, and writes LEVEL as well.
class CUUndeclaredWriter : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetDynamicProperty(DynamicPropertyCode::DURABILITY, 1);
    param.SetDynamicProperty(DynamicPropertyCode::LEVEL, 7);
    return Success;
  }
};
COMPUTE_UNIT(CUUndeclaredWriter, kUndeclaredWriter).Uses({DynamicPropertyCode::DURABILITY});

/// Reads the level of the entity's parent, which is another entity.
class CUOtherReader : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Entity> parent = TarnwickManager::Instance()->GetEntity(param.entity->Parent());
    return SucceedIf(ValueOf(param.GetDynamicProperty<Int64>(parent, DynamicPropertyCode::LEVEL)) == 1);
  }
};
COMPUTE_UNIT(CUOtherReader, kOtherReader);

/// Stands for a client's unit, which a twin replaces.
class CUClientSide : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override { return Fail(); }
};
COMPUTE_UNIT(CUClientSide, kTwinnedUnit).Uses({DynamicPropertyCode::DURABILITY});

/// Writes what the client's unit declares, and declares nothing of its own.
class CUServerSide : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetDynamicProperty(DynamicPropertyCode::DURABILITY, 3);
    return Success;
  }
};
COMPUTE_UNIT(CUServerSide, kTwinnedUnit).UsesAsItReplaces();

using UnitChecks = LogicTest;

LogicTest* s_Test = nullptr;

TEST_F(UnitChecks, TheSweepOfEveryUnitFailsOnAUnitThatReadsASlotItLacks) {
  s_Test = this;
  // The writer's error is shown below; here only the wrong slot is in question. The rest is as in the sweep of the
  // package's units.
  EXPECT_NONFATAL_FAILURE(s_Test->ExpectEveryUnitSurvivesABlankFlow({"which it does not declare", "loops without end",
                                                                     "An absent orvanta::ResourceManager was used"}),
                          "has no slot TIMES");
}

TEST_F(UnitChecks, AWriteToAnUndeclaredPropertyIsLoggedWithTheUnitAndTheProperty) {
  Set(DynamicPropertyCode::LEVEL, int64_t{1});
  EXPECT_TRUE(RunSteps(Format("{0}", kUndeclaredWriter)));
  // Once in the check run, and once in the real one.
  const std::string logged = Format("CUUndeclaredWriter touches the dynamic property [{0}], which it does not declare",
                                    DynamicPropertyCode::LEVEL);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(logged, logged));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::DURABILITY), 1);
}

TEST_F(UnitChecks, AReadOfAnotherEntitysPropertyNeedsNoDeclaration) {
  const Ref<Entity> parent = Subject();
  SetSubject(AddEntity("Subject", {}, parent));
  EXPECT_TRUE(RunSteps(Format("{0}", kOtherReader)));
}

TEST_F(UnitChecks, ATwinDeclaresWhatTheUnitThatItReplacesDeclares) {
  EXPECT_TRUE(RunSteps(Format("{0}", kTwinnedUnit)));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::DURABILITY), 3);
}

TEST_F(UnitChecks, AFamilyMembersNameSpellsItsCode) {
  const auto codes = ComputeUnitCode::Numbers();
  for (const auto& [name, code] : {std::pair("CUBuffAddByTid", ComputeUnitCode::BUFF_ADD_BY_TID),
                                   {"CUClientParamVector2Int", ComputeUnitCode::CLIENT_PARAM_VECTOR2_INT},
                                   {"CUHandleValueNonNegInt64DeductIgnoreNotEnoughForMemory",
                                    ComputeUnitCode::HANDLE_VALUE_NON_NEG_INT64_DEDUCT_IGNORE_NOT_ENOUGH_FOR_MEMORY}}) {
    const NamedNumber* found = CodeOfName(codes, name);
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->value, code) << name;
  }
  EXPECT_FALSE(CodeOfName(codes, "CUBuffAddByTd"));
  EXPECT_FALSE(CodeOfName(codes, "BuffAddByTid"));
  EXPECT_THAT(UnitRegistry::NamesWithoutCode(), testing::IsEmpty());
}

}  // namespace
}  // namespace tarnwick
