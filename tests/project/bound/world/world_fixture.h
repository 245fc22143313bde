// The game-state singletons against a scripted server, with providers made by hand beside them.
#pragma once

#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {

using binding::NumbersOf;

class WorldTest : public SingletonTest {
 protected:
  /// The keys of a map provider's value, in order.
  static std::vector<int64_t> Keys(Ptr<DataProvider> provider) {
    std::vector<int64_t> keys;
    for (const auto& [key, value] : *Cast<Dictionary<int64_t, Int64>>(provider->Value())) keys.push_back(key);
    return keys;
  }
};

}  // namespace project
