/*
 * Checks that a reference can be looked up by its guid and uid once a step has passed, that a
 * duplicate is reported without displacing the first holder, and that the address is free again
 * when the holder is destroyed.
 */
#include "toolkit/scene/reference.h"
#include "support/toolkit/component_test.h"

namespace toolkit {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using References = ComponentTest;

TEST_F(References, AReferenceKeepsItsAddressAgainstADuplicate) {
  const std::string fields = R"("Core.Scene.Reference": {"guid": "farm", "uid": 3})";
  const auto first = Add<scene::Reference>(fields), second = Add<scene::Reference>(fields);
  // Adding the component isn't enough: the address is registered during the step.
  EXPECT_FALSE(scene::Reference::GetReference({"farm", 3}));
  Step();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("belongs to")));
  // The duplicate never held the address, so its destruction must not clear the entry of the
  // first.
  DestroyNow(second);
  EXPECT_TRUE(Same(scene::Reference::GetReference({"farm", 3}), first));
  EXPECT_FALSE(scene::Reference::GetReference({"farm", 4}));

  DestroyNow(first);
  const auto third = Add<scene::Reference>(fields);
  Step();
  EXPECT_TRUE(Same(scene::Reference::GetReference({"farm", 3}), third));
}

}  // namespace
}  // namespace toolkit
