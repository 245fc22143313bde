#pragma once

#include <future>

#include "orvanta/base/singleton_manager.h"
#include "orvanta/data_structure/observables.h"
#include "orvanta/transaction/transaction_manager.h"
#include "support/base/log_capture.h"

namespace orvanta {

/// A TransactionManager and no worker: the test's own thread may open transactions, and main-thread events are raised
/// on it as soon as they are due.
class TransactionTest : public testing::Test, public ITransaction {
 protected:
  TransactionTest() { SingletonManager::Initialize(); }
  ~TransactionTest() override { SingletonManager::ReleaseAll(); }

  template <class T>
  Ref<T> Registered(Ref<T> root) {
    manager->Register(this, root);
    return root;
  }

  /// Runs `function` on a thread of its own. Its result or error comes back.
  template <class Function>
  static auto Elsewhere(Function function) {
    return std::async(std::launch::async, function).get();
  }

  /// From now on, notes every main-thread event of `object` in `heard`: "1>2" for a scalar's change, "+key=element" and
  /// "-key=element" for items, "changed" for a collection or a record.
  void Listen(Ptr<Object> object) {
    object->OnValueChanged.Add([this](Ptr<Object> source, const Reference& oldValue, const Reference& value) {
      heard.push_back(source->IsRecord() || Is<ICollection>(source) ? "changed" : Format("{0}>{1}", oldValue, value));
    });
    const Ptr<ICollection> collection = As<ICollection>(object);
    if (!collection) return;
    const auto noteItem = [this](char sign) {
      return [=, this](Ptr<Object>, const Reference& key, const Reference& element) {
        heard.push_back(Format("{0}{1}={2}", sign, key, element));
      };
    };
    collection->OnItemAdd.Add(noteItem('+'));
    collection->OnItemDeleted.Add(noteItem('-'));
  }

  /// What was heard since the last call, separated by spaces.
  std::string Heard() {
    std::string text;
    for (const std::string& entry : std::exchange(heard, {})) text += (text.empty() ? "" : " ") + entry;
    return text;
  }

  /// "0=5 1= 2=7"
  static std::string Contents(Ptr<const ICollection> collection) {
    std::string text;
    for (const auto items = collection->Items(); const auto& [key, element] : *items) {
      text += Format("{0}{1}={2}", text.empty() ? "" : " ", key, element);
    }
    return text;
  }

  LogCapture log;
  const Ptr<TransactionManager> manager = SingletonManager::CreateModule<TransactionManager>();
  std::vector<std::string> heard;
};

}  // namespace orvanta
