/*
 * Stores typed values through the manager and reads them back, through it and straight from the
 * database file. A value becomes a row of key, text and a number for its kind, in a table named
 * after the account and the table, such as Player1_T. Writes are queued for the store's own
 * thread, so tests call Reopen before they look at the file. The last tests use SqLiteHelper
 * alone, on files of their own, for statements and connections.
 */
#include "orvanta/sqlite/sqlite_manager.h"

#include "engine/device/device.h"
#include "support/base/temp_folder.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;
using testing::UnorderedElementsAre;
using Texts = std::vector<std::string>;

// Stored as its number, Autumn as 2, so the order of the names is part of the stored form. Spring
// is 0, the value a read falls back to.
enum class Season { Spring, Summer, Autumn };
DESCRIBE_ENUM(Season, "Test", Spring, Summer, Autumn);

struct Plot {
  RECORD(Plot);
  std::string crop;
  std::vector<Vec2> corners;
  std::optional<Season> season;
};
DESCRIBE(Plot, "Test").Field(FIELD(crop)).Field(FIELD(corners)).Field(FIELD(season));

class Pet : public Reflected {
  REFLECTED(Pet);

 public:
  std::string name;
};
DESCRIBE(Pet, "Test").Field(FIELD(name));

// Has no codec registered for itself and shows that the one of its base is used.
class Cat : public Pet {
  REFLECTED(Cat);
};
DESCRIBE(Cat, "Test");

/// Stored without a codec.
class Barn : public Reflected {
  REFLECTED(Barn);

 public:
  std::string name;
  int64_t stalls = 0;
};
DESCRIBE(Barn, "Test").Field(FIELD(name)).Field(FIELD(stalls));

/// Given codecs of its own by one test only.
class Hen : public Reflected {
  REFLECTED(Hen);
};
DESCRIBE(Hen, "Test");

struct PetCodec : IDataCodec {
  std::string Encode(const Any& value) override { return "pet " + value.Get<Ref<Pet>>()->name; }
  Any Decode(const std::string& text, const TypeInfo& type) override {
    // Creates the type that was asked for, not Pet, so that reading a Cat yields a Cat.
    Ref<Pet> pet = Cast<Pet>(type.Create());
    // Skips the four characters of "pet " that Encode puts in front.
    pet->name = text.substr(4);
    return pet;
  }
};

/// Writes to the store as it starts, after the store itself, and reads the file back through a connection of its own.
class StartUpWriter : public SingletonOf<StartUpWriter> {
  REFLECTED(StartUpWriter);

 public:
  int32_t Priority() const override { return PriorityNextTo<SqLiteManager>(1); }
  std::vector<Texts> seen;

 private:
  void Initialize() override {
    SqLiteManager::Instance()->SetValue("T", "early", 1);
    // A second connection sees only what has been committed to the file, so a write still waiting
    // in the queue would be missing from this read.
    seen = SqLiteHelper(SqLiteManager::DataPath(), SqLiteHelper::Synchronous::Off).Read("Player1_T");
  }
};
DESCRIBE(StartUpWriter, "Test");

class LocalStore : public RuntimeTest {
 protected:
  void SetUp() override {
    // The folder has to be set before the store starts, because the store opens its file there.
    Device::SetDataFolder(folder / "data");
    Start<SqLiteManager>();
    store = SqLiteManager::Instance();
  }
  /// Everything queued is in the file afterwards.
  void Reopen() {
    // Shutdown carries out the queue before it returns. The same object is then started again, so
    // store stays valid for the rest of the test.
    store->Shutdown();
    store->Initialize();
  }
  static SqLiteHelper File() { return {SqLiteManager::DataPath(), SqLiteHelper::Synchronous::Off}; }

  TempFolder folder;
  Ref<SqLiteManager> store;
};

// While the managers are still starting, a write reaches the file within the call: start-up does not wait on the
// store's thread.
using StartingStore = RuntimeTest;

TEST_F(StartingStore, AWriteDuringStartUpIsInTheFileAtOnce) {
  TempFolder folder;
  Device::SetDataFolder(folder / "data");
  Start<SqLiteManager, StartUpWriter>();
  EXPECT_THAT(StartUpWriter::Instance()->seen, ElementsAre(ElementsAre("early", "1", testing::_)));
}

TEST_F(LocalStore, EachKindHasItsStoredFormAndReadsBack) {
  store->SetValue("T", "text", "你好");
  store->SetValue("T", "list", Texts{"a"});
  store->SetValue("T", "enum", Season::Autumn);
  store->SetValue("T", "bool", true);
  // This is beyond a signed 64-bit integer, the largest SQLite holds, and survives because values
  // are kept as text.
  store->SetValue("T", 7, UINT64_MAX);
  store->SetValue("T", 8, int64_t{-5});
  store->SetValue("T", "float", 0.1f);
  store->SetValue("T", "plot", Plot{"rice", {{1, 2.5f}}, Season::Summer});
  Reopen();

  // The last column is the kind: 0 for text, 1 for the list, 2 for the enum, 3 for the bool, 4 for
  // both integers and 5 for the float. The key 7 is stored as text too, and 0.1f in its short
  // form, not with the digits of its double.
  EXPECT_THAT(File().Read("Player1_T"),
              ElementsAre(Texts{"text", "你好", "0"}, ElementsAre("list", HasSubstr(R"("a")"), "1"),
                          Texts{"enum", "2", "2"}, Texts{"bool", "1", "3"}, Texts{"7", "18446744073709551615", "4"},
                          Texts{"8", "-5", "4"}, Texts{"float", "0.1", "5"}, testing::_));
  EXPECT_EQ(store->GetValue<std::string>("T", "text"), "你好");
  EXPECT_EQ(store->GetValue<Season>("T", "enum"), Season::Autumn);
  EXPECT_TRUE(store->GetValue<bool>("T", "bool"));
  EXPECT_EQ(store->GetValue<uint64_t>("T", 7), UINT64_MAX);
  EXPECT_EQ(store->GetValue<int64_t>("T", 8), -5);
  EXPECT_EQ(store->GetValue<float>("T", "float"), 0.1f);
  auto plot = store->GetValue<Plot>("T", "plot");
  EXPECT_EQ(plot.crop, "rice");
  EXPECT_THAT(plot.corners, ElementsAre(Vec2(1, 2.5f)));
  EXPECT_EQ(plot.season, Season::Summer);
}

TEST_F(LocalStore, WhatDoesNotFitReadsAsTheDefaultOrThrows) {
  using enum SqLiteManager::ValueType;
  store->Insert("Player1_T", "number", "300", Number);
  store->Insert("Player1_T", "enum", "9", Enum);
  store->Insert("Player1_T", "object", "[1]", Object);
  // A value of another kind than the one asked for reads as the default, and so does an enum
  // number without a name. A value of the right kind that cannot be held throws, as 300 does in a
  // uint8_t and a list of numbers in a list of strings.
  EXPECT_FALSE(store->GetValue<bool>("T", "number"));
  EXPECT_EQ(store->GetValue<Season>("T", "enum"), Season::Spring);
  Season season = Season::Summer;
  // DecodeValue reports the failure and leaves its target alone; the Spring above is the fresh
  // value that GetValue started from.
  EXPECT_FALSE(SqLiteManager::DecodeValue("9", &season, TypeOf<Season>()));
  EXPECT_EQ(season, Season::Summer);
  EXPECT_THROW(store->GetValue<uint8_t>("T", "number"), Error);
  EXPECT_THROW(store->GetValue<Texts>("T", "object"), Error);

  EXPECT_EQ(store->GetValue<int>("Missing", 1), 0);
  // Still missing after the read before it: a plain read logs an error and creates nothing. With
  // true as the last argument, below, the read creates the table.
  EXPECT_EQ(store->GetCount("Missing"), 0);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("Player1_Missing"), HasSubstr("Player1_Missing is not exist\n")));
  EXPECT_EQ(store->GetValue<int>("Missing", 1, true), 0);
  EXPECT_TRUE(store->Exist("Missing"));
}

TEST_F(LocalStore, AccountsHaveTheirOwnTables) {
  EXPECT_EQ(store->GetAccountList(), Texts{"Player1"});
  // Written while Player1 is current. The switch to Ann comes next, so the same table name then
  // leads to a table of hers, where volume reads 0.
  store->SetValue("Settings", "volume", 3);
  store->SetCurrentAccount("Ann");
  store->SetAccountList({"Player1", "Ann"});
  store->SetValue("Kept", 1, 1);
  Reopen();
  EXPECT_EQ(store->CurrentAccount(), "Ann");
  EXPECT_EQ(store->GetAccountList(), (Texts{"Player1", "Ann"}));
  EXPECT_EQ(store->GetValue<int>("Settings", "volume", true), 0);

  // Clears more than the current account: Player1's settings go as well, and so does the record of
  // who was current, so that after Reopen the account is Player1 again.
  store->ClearExcept({"Kept"});
  EXPECT_EQ(store->GetCount("Kept"), 1);
  Reopen();
  EXPECT_EQ(store->CurrentAccount(), "Player1");
  EXPECT_EQ(store->GetCount("Settings"), 0);
}

TEST_F(LocalStore, ShutdownPerformsEveryQueuedWriteEvenPastAFailure) {
  store->OpenTransaction();
  // This write fails for want of its table, inside the transaction opened above. It costs one
  // error and must not take the writes queued after it along.
  store->SetValue("NeverCreated", 1, 1, true);
  // Each key from 0 to 999 is written twice, 1000 apart, so 999 ends as 1999 only if the writes
  // keep their order, and the count stays 1000 only if the second replaces the first.
  for (int i = 0; i < 2000; ++i) store->SetValue("T", i % 1000, i);
  Reopen();
  EXPECT_EQ(store->GetCount("T"), 1000);
  EXPECT_EQ(store->GetValue<int>("T", 999), 1999);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("NeverCreated")));
}

TEST_F(LocalStore, NeitherTheQueueNorTheCacheOutlivesADeletion) {
  for (int key : {1, 2, 3, 4}) store->SetValue("T", key, 5);
  store->Delete("T", 1);
  store->Delete("T", 4);
  // The same value as before the deletion. A cache that still held the 5 could take this for no
  // change and leave key 1 out of the file.
  store->SetValue("T", 1, 5);
  // The text matches the number already there but the kind differs, so this has to be written too.
  store->SetValue("T", 2, "5");
  Reopen();
  EXPECT_THAT(store->GetKeys<int>("T"), UnorderedElementsAre(1, 2, 3));
  EXPECT_EQ(store->GetValue<std::string>("T", 2), "5");
  store->DeleteTable("T");
  EXPECT_FALSE(store->Exist("T"));
}

TEST_F(LocalStore, NoTextChangesAStatement) {
  // Quotes, a backtick, a format placeholder and the end of a statement would each do something if
  // pasted into SQL or a format string. The text serves as account, table, key and value in turn.
  const std::string hostile = "x`'\"{0}); DROP TABLE SqLiteManager; --";
  store->SetCurrentAccount(hostile);
  store->SetValue(hostile, hostile, hostile);
  Reopen();
  EXPECT_THAT(store->GetKeyValues<std::string>(hostile), ElementsAre(Pair(hostile, hostile)));
  File().Update(store->TableNameFormat(hostile), {"Value"}, {"' OR 1"}, "Key", hostile);
  // The row was changed behind the store's back by another connection, so this also shows that the
  // read goes to the file.
  EXPECT_EQ(store->GetValue<std::string>(hostile, hostile), "' OR 1");
  EXPECT_THAT([] { File().Insert("T", {"a"}, {}); },
              testing::ThrowsMessage<SqLiteError>("colNames.Length != colValues.Length"));
}

// A statement that is still handing out rows is not lent to the same statement run from within: each reads every row.
TEST_F(LocalStore, AStatementRunFromWithinItselfReadsApart) {
  SqLiteHelper file(folder / "nested.db", SqLiteHelper::Synchronous::Off);
  file.Create("T", {"n"}, {"INTEGER"});
  for (const char* n : {"1", "2", "3"}) file.Insert("T", {"n"}, {n});
  const std::string read = "SELECT n FROM T ORDER BY n";
  std::vector<std::string> outer;
  SqLiteHelper::Rows inner;
  file.ForEachRow(read, {}, [&](Texts& row) {
    // Only the first row starts the inner read, while the outer one still has 2 and 3 to come.
    // Were both the same statement, the inner read would use those rows up.
    if (outer.empty()) inner = file.ExecuteQuery(read);
    outer.push_back(row[0]);
  });
  EXPECT_THAT(outer, ElementsAre("1", "2", "3"));
  EXPECT_EQ(inner, (SqLiteHelper::Rows{{"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(file.ExecuteQuery(read).size(), 3u) << "and the statement is kept for later";
}

TEST_F(LocalStore, ACodecServesDerivedClassesAndIsThenFixed) {
  auto pet = Make<Pet>();
  pet->name = "Rex";
  // Has to come before the registration below; from then on a Pet is written by the codec instead
  // of field by field.
  EXPECT_THAT(SqLiteManager::EncodeValue(&pet, TypeOf<Ref<Pet>>()), HasSubstr(R"("name": "Rex")"));

  auto codec = Make<PetCodec>();
  SqLiteManager::RegisterCodec<Pet>(codec);
  auto cat = Make<Cat>();
  cat->name = "Tom";
  store->SetValue("T", 1, cat);
  // Comes after the first codec has been used for a Cat, and has no effect: the check at the end
  // still finds the first.
  SqLiteManager::RegisterCodec<Pet>(Make<PetCodec>());
  Reopen();
  EXPECT_THAT(store->GetKeyValues<int>("T"), ElementsAre(Pair(1, "pet Tom")));
  EXPECT_EQ(store->GetValue<Ref<Cat>>("T", 1)->name, "Tom");
  EXPECT_TRUE(Same(SqLiteManager::GetCodec(TypeOf<Pet>()), codec));
}

// Hen has no described subclass, unlike Pet, and none is stored here, so the second registration
// takes the place of the first.
TEST_F(LocalStore, ACodecOfAClassWithoutRegisteredSubclassesMayBeReplaced) {
  const auto first = Make<PetCodec>(), second = Make<PetCodec>();
  SqLiteManager::RegisterCodec<Hen>(first);
  SqLiteManager::RegisterCodec<Hen>(second);
  EXPECT_TRUE(Same(SqLiteManager::GetCodec(TypeOf<Hen>()), second));
}

TEST_F(LocalStore, AnObjectWithoutACodecIsKeptAsItsFieldsAndReadsBackAsANewOne) {
  auto barn = Make<Barn>();
  barn->name = "Red";
  barn->stalls = 6;
  store->SetValue("T", "barn", barn);
  // An empty reference is a value like others: storing it raises no error, and it reads back
  // empty.
  store->SetValue("T", "none", Ref<Barn>());
  Reopen();

  const auto read = store->GetValue<Ref<Barn>>("T", "barn");
  ASSERT_TRUE(read);
  EXPECT_FALSE(Same(read, barn));
  EXPECT_EQ(read->name, "Red");
  EXPECT_EQ(read->stalls, 6);
  EXPECT_FALSE(store->GetValue<Ref<Barn>>("T", "none"));
}

TEST_F(LocalStore, AFileThatCannotBeOpenedIsLoggedAndFailsEveryStatement) {
  // SQLite creates a missing file but not a missing folder, so the open fails. The constructor
  // only logs that, and the helper exists without a usable connection.
  SqLiteHelper helper(folder / "no/such/folder.db", SqLiteHelper::Synchronous::Off);
  EXPECT_THAT(TakeErrors(), ElementsAre("==SQLiteConnection err==unable to open database file"));
  EXPECT_THROW(helper.Exist("T"), SqLiteError);
}

// The statements kept for reuse go with the connection: closing again, and at the end, has none left to finalize.
TEST_F(LocalStore, AClosedConnectionClosesAgainWithNothingLeftOfIt) {
  auto helper = std::make_unique<SqLiteHelper>(folder / "closed.db", SqLiteHelper::Synchronous::Off);
  helper->Create("T", {"Key", "Value"}, {"TEXT", "TEXT"});
  helper->Insert("T", {"Key", "Value"}, {"k", "v"});
  EXPECT_EQ(helper->Read("T"), (SqLiteHelper::Rows{{"k", "v"}}));
  helper->CloseConnection();
  // A closed helper does not open its file again by itself; a new one, as at the end, finds the
  // row still there.
  EXPECT_THROW(helper->Read("T"), SqLiteError);
  helper->CloseConnection();
  // The destructor closes as well, which makes this the third close of one connection.
  helper.reset();
  EXPECT_EQ(SqLiteHelper(folder / "closed.db", SqLiteHelper::Synchronous::Off).Read("T"),
            (SqLiteHelper::Rows{{"k", "v"}}));
}

// What a commit left in the write-ahead log unwaited for is synced on demand; without a log there is nothing to sync,
// and that is an error rather than a sync that did not happen.
TEST_F(LocalStore, AWriteAheadLogIsSyncedOnDemand) {
  SqLiteHelper helper(folder / "logged.db", SqLiteHelper::Synchronous::Off);
  helper.Create("T", {"Key", "Value"}, {"TEXT", "TEXT"});
  // A new database starts with a rollback journal, which is not a write-ahead log.
  EXPECT_THROW(helper.SyncWriteAheadLog(), SqLiteError) << "no log yet";
  helper.ExecuteQuery("PRAGMA journal_mode = WAL");
  // Gives the log something to hold; the row is read back after the sync to show that it is still
  // in place.
  helper.Insert("T", {"Key", "Value"}, {"k", "v"});
  EXPECT_NO_THROW(helper.SyncWriteAheadLog());
  EXPECT_EQ(helper.Read("T"), (SqLiteHelper::Rows{{"k", "v"}}));
}

}  // namespace
}  // namespace orvanta
