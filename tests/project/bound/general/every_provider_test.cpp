/*
 * Puts a long list of providers through a bare life cycle: found by name, added without inputs,
 * read, stepped, deactivated and destroyed. The names come partly from combining families with
 * suffixes and partly from a plain list, and one loop takes them all through the same steps. No
 * value is checked, since what counts is that no step reports an error.
 */
#include "project/common.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using EveryProvider = BindingTest;

// Endings shared by the three variable families in Names. The empty one stands for the family's
// own name, so DPGlobalVariable itself is tried as well as DPGlobalVariableForBoolean. An ending
// added here must exist for all three families, or the lookup in the test fails.
constexpr std::string_view kSuffixes[] = {"",
                                          "ForBoolean",
                                          "ForBooleanList",
                                          "ForDouble",
                                          "ForDoubleList",
                                          "ForInt64",
                                          "ForInt64List",
                                          "ForInt64BooleanMap",
                                          "ForInt64DoubleMap",
                                          "ForInt64Int64Map",
                                          "ForInt64StringMap",
                                          "ForInt64ResourceMap",
                                          "ForResource",
                                          "ForResourceList",
                                          "ForString",
                                          "ForStringList"};

// Providers that do not follow the pattern of family and suffix, written out in full without their
// namespace.
constexpr std::string_view kSingles[] = {"DPGlobalVariableId",
                                         "DPSpriteVariableForPlayer",
                                         "DPAnimatorFrameEventState",
                                         "DPAnimatorOver",
                                         "DPAnimatorStatePlaying",
                                         "DPSkeletonAnimationOverState",
                                         "DPSkeletonAnimationName",
                                         "DPSkeletonAnimationSkin",
                                         "DPSkeletonGraphicName",
                                         "DPBuffListByGroupAndEntity",
                                         "DPBuffForAdditionByConditionAndEntity",
                                         "DPBuffForSubtractionByConditionAndEntity",
                                         "DPBuffListMapForDescAndEntity",
                                         "DPBuffTotalAddition",
                                         "DPBuffTotalAdditionByConditionAndEntity",
                                         "DPBuffTotalAdditionByGroupAndConditionAndEntity",
                                         "DPBuffTid",
                                         "DPBuffStartTime",
                                         "DPBuffLife",
                                         "DPBuffValue",
                                         "DPBuffTidListByType",
                                         "DPSpritePlayerBuff",
                                         "DPResourceCountForPlayer",
                                         "DPResourceCountForStorage",
                                         "DPResourceCountForDataProviderByContainerType",
                                         "DPResourceCurrencyCountByTid",
                                         "DPResourceCountByPackageForResourceType",
                                         "DPResourceCountByResourceList",
                                         "DPResourceTotalCountByResourceList",
                                         "DPResourceListAllowAddCount",
                                         "DPBagItemResourceUid",
                                         "DPBagItemIndex",
                                         "DPResourceByUidAndContainer",
                                         "DPResourceContainerCheck",
                                         "DPResourceExtraMaximum",
                                         "DPResourceFightAttribute",
                                         "DPResourceStar",
                                         "DPResourceStarCount"};

// Builds 3 families times 16 suffixes, which is 48 names, and appends the 38 single ones, giving
// 86. The names are owned strings because the combined ones have no storage of their own.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const std::string_view family : {"DPGlobalVariableByCustom", "DPGlobalVariable", "DPSpriteVariable"}) {
    for (const std::string_view suffix : kSuffixes) names.push_back(Format("{0}{1}", family, suffix));
  }
  for (const std::string_view single : kSingles) names.emplace_back(single);
  return names;
}

TEST_F(EveryProvider, EachIsKnownByItsNameAndLivesAndDiesUnconfigured) {
  for (const std::string& name : Names()) {
    const TypeInfo* type = TypeRegistry::Find("Project.Tarnwick.DataProvider." + name);
    // An unknown name ends the whole test here, before the provider is added, so the names after
    // it are not tried. The error check at the end of the loop lets the remaining names run.
    ASSERT_TRUE(type) << name;
    const Ptr<DataProvider> provider = AddBound(name);
    // The result is dropped: without inputs there may be nothing to show, and reading is done for
    // its side effects.
    provider->Value();
    Step(2);
    // Deactivating comes before destroying, with a step after each, so that work put off to the
    // next frame can still report its error under this name.
    provider->Owner()->SetActive(false);
    Step();
    DestroyNow(provider->Owner());
    Step();
    // Taking the errors also empties them, so one provider's failure is not charged to the next.
    EXPECT_TRUE(TakeErrors().empty()) << name;
  }
}

}  // namespace
}  // namespace project
