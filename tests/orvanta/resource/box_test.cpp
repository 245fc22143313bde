/*
 * Checks how boxes are opened into their contents: from a stack in a container, from a loose
 * array, and while a package is parsed. GiftBox supplies the rules; its Run returns false for a
 * box that stays shut, and otherwise adds any contents. A box found inside a box is tried at a
 * higher level, which is how a sealed gift knows to stay shut. The fixture gives the special boxes
 * a copy of the gift's catalogue entry.
 */
#include "inventory_fixture.h"
#include "orvanta/resource/resource_box.h"

namespace orvanta {

constexpr Tid kSealedGift = 201, kEndlessGift = 202, kBrokenGift = 203, kRationedGift = 204;

/// A gift holds three stones and two sealed gifts, which hold a coin each but open only on their own. A rationed gift
/// holds a coin and opens only every other time.
class GiftBox : public ResourceBox {
  REFLECTED(GiftBox);

 public:
  // Static because the count must last from one Run to the next, whichever object serves the call;
  // the fixture sets it back to 0.
  inline static std::atomic<int> s_RationedTries = 0;

 private:
  Tid ResourceType() const override { return MemoryResources::kBoxType; }
  bool Run(Tid tid, int level, const Any& param) override {
    if (tid == kBrokenGift || (tid == kSealedGift && level > 0)) return false;
    if (tid == kRationedGift && s_RationedTries++ % 2 != 0) return false;
    // Adds itself at every depth, so the opening has no natural end.
    if (tid == kEndlessGift) AddResource(kEndlessGift, 2, level, param);
    if (tid == kSealedGift || tid == kRationedGift) AddResource(MemoryResources::kCoin, 1, level, param);
    if (tid != MemoryResources::kGift) return true;
    AddResource(MemoryResources::kStone, 3, level, param);
    AddResource(kSealedGift, 2, level, param);
    return true;
  }
};
DESCRIBE(GiftBox, "Tests");

namespace {

class BoxTest : public InventoryTest {
 protected:
  BoxTest() {
    for (const Tid tid : {kSealedGift, kEndlessGift, kBrokenGift, kRationedGift})
      catalogue->items[tid] = catalogue->items[M::kGift];
    GiftBox::s_RationedTries = 0;
  }
};

TEST_F(BoxTest, OpensInAContainerOrNotAtAll) {
  Stock(M::kBag, M::kGift, {10});
  Stock(M::kBag, M::kWood, {1});
  Stock(M::kBag, kBrokenGift, {1});
  // Nine gifts hold 27 stones and 18 sealed gifts, more than the bag can take. Like the refusals
  // after it, this must leave the bag as it was.
  EXPECT_FALSE(inventory->OpenBox(0, 1, 9)) << "no room";
  EXPECT_FALSE(inventory->OpenBox(0, 1, -1));
  EXPECT_FALSE(inventory->OpenBox(0, 2, 1));
  EXPECT_FALSE(inventory->OpenBox(0, 3, 1));
  EXPECT_EQ(StacksText(M::kBag), "107x10 101x1 203x1");

  EXPECT_EQ(StacksText(inventory->OpenBox(0, 1, 2).value()), "102x5 102x1 201x4");
  EXPECT_EQ(StacksText(M::kBag), "107x8 101x1 203x1 102x5 102x1 201x4");
}

TEST_F(BoxTest, OpensOneLevelOfLooseStacksAndOfPackages) {
  ResourceArray loose{Resource::New(1, M::kGift, 2), Resource::New(2, kBrokenGift, 3), Resource::New(3, M::kWood, 1)};
  inventory->OpenBox(loose);
  // Loose boxes are opened one by one: stacks that stay come first, then each gift adds its own 3
  // stones and 2 sealed gifts, unmerged.
  EXPECT_EQ(StacksText(loose), "203x3 101x1 102x3 201x2 102x3 201x2");
  ResourceArray rationed{Resource::New(1, kRationedGift, 3)};
  inventory->OpenBox(rationed);
  // Tries 0 and 2 open and try 1 fails, giving two coins and one box left.
  EXPECT_EQ(StacksText(rationed), "204x1 109x1 109x1") << "what did not open stays, and only that";

  catalogue->packages[1] = {.resources = {{M::kGift, 2}, {M::kStone, 1}, {kBrokenGift, 3}}};
  // In a package the counts are summed before they are stacked: 1 + 2 * 3 = 7 stones make 5 and 2.
  EXPECT_EQ(StacksText(inventory->ParsePackage(1, nullptr, /*unpackBox=*/true)), "102x5 102x2 203x3 201x4");
  catalogue->packages[2] = {.resources = {{M::kGift, 1}}};
  EXPECT_EQ(StacksText(inventory->ParsePackage(2, nullptr, /*unpackBox=*/true)), "102x3 201x2") << "a single box too";
  std::string taken;
  const auto negated = [](int64_t count) { return -count; };
  for (const auto& [tid, count] : inventory->ParsePackageResourceCount(1, negated, /*unpackBox=*/true))
    taken += Format("{0}{1}x{2}", taken.empty() ? "" : " ", tid, count);
  EXPECT_EQ(taken, "107x-2 102x-1 203x-3") << "boxes that a package takes away are not opened";
}

// Without the game's rules no resource is a box: nothing opens, and nothing is asked of rules that are not there.
TEST_F(BoxTest, WithoutRulesNothingOpens) {
  ResourceManager::SetExternalAction(nullptr);
  CountMap contents;
  EXPECT_FALSE(ResourceBox::Open(M::kGift, {}, contents));
  EXPECT_TRUE(contents.Empty());
}

TEST_F(BoxTest, ABoxThatHoldsItselfIsAnError) {
  Stock(M::kBag, kEndlessGift, {1});
  EXPECT_THROW(inventory->OpenBox(0, 1, 1), Error);
  EXPECT_EQ(StacksText(M::kBag), "202x1");
}

}  // namespace
}  // namespace orvanta
