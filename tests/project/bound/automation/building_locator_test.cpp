/*
 * Checks how a BuildingLocator chooses a BuildingInfo below it by data and type, how locators are
 * listed while enabled, and how distances between them are taken. An info is a child object that
 * the locator hears of when it becomes active or inactive; a changed choice raises
 * OnBuildingInfoChanged. The map of locators is static, so the tests look in it for their own
 * uids.
 */
#include "project/bound/automation/building_locator.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"

#include "engine/scene/transform.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

class BuildingLocatorTest : public EngineTest {
 protected:
  void SetUp() override {
    locator = SceneObject::Create("Locator")->AddComponent<BuildingLocator>();
    changes = locator->OnBuildingInfoChanged.Subscribe([this] { ++changed; });
  }
  Ptr<BuildingInfo> AddInfo(std::string name, int64_t data, int64_t dataType) {
    // The object is inactive while its fields are set, so the info already has its data when
    // activation enables it. Added to an active object, it would be enabled with its default
    // values first.
    const Ptr<SceneObject> object = SceneObject::Create(std::move(name), locator->Owner());
    object->SetActive(false);
    const Ptr<BuildingInfo> info = object->AddComponent<BuildingInfo>();
    info->Data = data;
    info->DataType = dataType;
    object->SetActive(true);
    return info;
  }

  Ptr<BuildingLocator> locator;
  int changed = 0;
  // A member, so that the subscription lasts as long as the test.
  Subscription changes;
};

TEST_F(BuildingLocatorTest, TheFirstMatchingInfoIsChosenAndAChangeIsAnnouncedOnce) {
  const Ptr<BuildingInfo> first = AddInfo("first", 7, 2);
  const Ptr<BuildingInfo> second = AddInfo("second", 7, 2);
  AddInfo("other", 8, 2);
  EXPECT_FALSE(locator->BuildingInfo) << "infos are collected silently before SetData";
  locator->SetData(7, 2);
  EXPECT_TRUE(locator->BuildingInfo.Get() == first.Get());
  // The same data leads to the same info, so this call announces nothing and the count stays at 1.
  locator->SetData(7, 2);
  EXPECT_EQ(changed, 1);

  // The second info also stands for (7, 2) and takes over, which is a change: the count goes from
  // 1 to 2.
  first->Owner()->SetActive(false);
  EXPECT_TRUE(locator->BuildingInfo.Get() == second.Get());
  EXPECT_EQ(changed, 2);
  locator->SetData(9, 9);
  EXPECT_TRUE(locator->BuildingInfo.Get() == second.Get()) << "without a match the previous one stays";
  // Nothing matches (9, 9), so there is no replacement to announce when the kept info goes
  // inactive.
  second->Owner()->SetActive(false);
  EXPECT_EQ(changed, 2);
}

TEST_F(BuildingLocatorTest, AnInfoThatComesAfterTheDataIsChosenAtOnce) {
  locator->SetData(7, 2);
  EXPECT_FALSE(locator->BuildingInfo);
  const Ptr<BuildingInfo> late = AddInfo("late", 7, 2);
  EXPECT_TRUE(locator->BuildingInfo.Get() == late.Get());
}

TEST_F(BuildingLocatorTest, LocatorsAreListedWhileEnabledUnderUidsNeverReused) {
  const Ptr<BuildingLocator> other = SceneObject::Create("Other")->AddComponent<BuildingLocator>();
  EXPECT_EQ(other->Uid, locator->Uid + 1);
  other->GetTransform()->SetPosition({1, 2, 3});
  other->Owner()->SetActive(false);
  EXPECT_FALSE(BuildingLocator::BuildingLocatorMap().Contains(other->Uid));
  other->Owner()->SetActive(true);
  EXPECT_TRUE(BuildingLocator::BuildingLocatorMap().At(other->Uid).Get() == other.Get());
  EXPECT_EQ(other->BuildingPosition, (Vec3{1, 4, 3})) << "logical positions double y";
  const auto otherUid = other->Uid;  // read before its memory goes at the end of the frame
  Destroy(other->Owner());
  StepFrames();
  EXPECT_FALSE(BuildingLocator::BuildingLocatorMap().Contains(otherUid));
}

TEST_F(BuildingLocatorTest, ADistanceIsTakenOnlyBetweenBuildingsStillPlaced) {
  locator->SetData(7, 2);
  const Ptr<BuildingLocator> other = SceneObject::Create("Other")->AddComponent<BuildingLocator>();
  other->GetTransform()->SetPosition({3, 2, 0});
  // Turning the object off and on makes the locator take up the position that was set after it was
  // first enabled.
  other->Owner()->SetActive(false);
  other->Owner()->SetActive(true);
  other->SetData(8, 2);
  double distance = -1;
  // (3, 2, 0) is logically (3, 4, 0), and the fixture's locator stands at the origin: the square
  // root of 9 + 16 is 5. Positions that were not doubled would give about 3.6.
  ASSERT_TRUE(BuildingLocator::TryGetPlacedDistance(7, 2, 8, 2, distance));
  EXPECT_DOUBLE_EQ(distance, 5) << "between logical positions";
  const Ptr<BuildingLocator> third = SceneObject::Create("Third")->AddComponent<BuildingLocator>();
  third->GetTransform()->SetPosition({0, 3, 0});
  third->Owner()->SetActive(false);
  third->Owner()->SetActive(true);
  third->SetData(9, 2);
  // (0, 3, 0) is logically (0, 6, 0), hence 6. The locator at distance 5 is still listed, so the
  // data has to pick the right one.
  ASSERT_TRUE(BuildingLocator::TryGetPlacedDistance(7, 2, 9, 2, distance));
  EXPECT_DOUBLE_EQ(distance, 6) << "each found by what it stands for";
  // An inactive locator leaves the map, so its data no longer finds it and there is no distance to
  // take.
  other->Owner()->SetActive(false);
  EXPECT_FALSE(BuildingLocator::TryGetPlacedDistance(7, 2, 8, 2, distance));
}

TEST_F(BuildingLocatorTest, InfosAreListedOnlyInThePlayersScene) {
  // Without a scene manager there is no player, so no scene is the player's.
  AddInfo("alone", 1, 1);
  EXPECT_TRUE(BuildingInfo::BuildingInfoList().empty());
  SceneManager::SceneChange.Raise();  // as a finished scene change does
  EXPECT_TRUE(BuildingInfo::BuildingInfoList().empty()) << "a change of scene lists it no more than its start did";
}

}  // namespace
}  // namespace project
