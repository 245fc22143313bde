#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

class JournalTest : public TransactionTest {};

// Nothing below the root has been touched yet: the chain of holders alone must put the element in the transaction.
TEST_F(JournalTest, AnElementDeepInTheStateBelongsToTheTransactionBeforeItIsTouched) {
  const auto state = Registered(List<Object>::New()), shelf = List<Object>::New();
  const Ref<Int64> deep = Int64::New(3), loose = Int64::New(4);
  shelf->AddItem(deep);
  state->AddItem(shelf);
  TransactionScope transaction;
  EXPECT_TRUE(deep->IsEnlisted());
  EXPECT_FALSE(loose->IsEnlisted());
  EXPECT_THROW(deep->Recycle(), Error) << "a rollback would bring it back";
  EXPECT_THROW(Elsewhere([&] { deep->SetValue(5); }), Error);
  Elsewhere([&] { loose->SetValue(6); });
  transaction.Break();
  EXPECT_EQ(deep->Value(), 3);
  EXPECT_EQ(loose->Value(), 6);
}

// What a commit tells its participants is that commit's alone, not the sum of all since the start.
TEST_F(JournalTest, EachCommitTellsOnlyItsOwnChanges) {
  struct WriteBack : ITransaction {
    void Commit() override { written = Contents(List<Int64>::New(list->CommittedChanges().written)); }
    Ref<List<Int64>> list = List<Int64>::New(std::vector{1, 2});
    std::string written;
  } writeBack;
  manager->Register(&writeBack, writeBack.list);
  for (const auto& [index, value, told] : {std::tuple{0, 10, "0=10"}, {1, 20, "0=20"}}) {
    manager->Start();
    writeBack.list->SetItem(index, value);
    manager->Commit(true);
    EXPECT_EQ(writeBack.written, told);
  }
}

}  // namespace
}  // namespace orvanta
