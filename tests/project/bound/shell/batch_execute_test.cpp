/*
 * Checks the renderers that fill, change and submit the queue of TarnwickBatchExecuteManager. An
 * add renderer queues a flow and leaves the entry's uid in a storage; later renders find the entry
 * again through that uid, to replace or delete it. Submitting runs the queued flows together, and
 * its result comes back through a start and a status storage after settling. The tests share one
 * plot entity and look at the manager's queue directly.
 */
#include "binding/provider/general/request_param.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/logic/batch_execute_manager.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using testing::ElementsAre;

/// A plot whose flows count their runs, and a screen that lines them up.
class BatchRenderers : public ScreenTest {
 protected:
  void SetUp() override {
    // The template has to be in the content before InstantiateAsset asks for it two lines on.
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, TarnwickBatchExecuteManager>();
    // Pour can be named as flow 102 or, through the entity, as template 7. It adds the amount sent
    // by the client to Water, so the final Water tells which parameters ran. Create leaves Water
    // alone and serves where just the queue matters.
    Install(R"(
properties OnPlot = 50
  Water = 900032
entity Plot = 100
  flow Create = 101
    UPGRADE
  flow Pour = 102  template=7
    amount = CLIENT_PARAM_INT64
    HANDLE_VALUE_INT64_ADD_FOR_MEMORY  VALUE=amount on=Water
)");
    plot = AddEntity("Plot", {{"Water", int64_t{0}}});
    Settle();
  }
  static TarnwickBatchExecuteManager& Batch() { return *TarnwickBatchExecuteManager::Instance(); }
  Ref<Entity> plot;
  // Gives the sorting numbers in the order in which the manager holds its entries, so a comparison
  // checks the numbers and the order at once.
  static std::vector<int64_t> Sortings() {
    std::vector<int64_t> sortings;
    for (const auto& flow : Batch().Flows()) sortings.push_back(flow.sorting);
    return sortings;
  }
};

// The amounts are 5 and then 7. One entry that was replaced ends with Water at 7; two entries
// would have ended at 12.
TEST_F(BatchRenderers, FlowsAreQueuedReplacedInPlaceAndSubmittedAsOne) {
  Show(R"("Plot": {"components": {"DPEntity": {"entityTid": 100}}},
    "Amount": {"components": {"DPStorageForInt64": {}}}, "Uid": {"components": {"DPStorageForInt64": {}}},
    "Start": {"components": {"DPStorageForBool": {}}}, "Status": {"components": {"DPStorageForBool": {}}},
    "Add": {"components": {
      "DPRequestParam": {"requestParams": [["ComputeUnitCode.CLIENT_PARAM_INT64", "/Amount"]]},
      "DRBatchExecuteAddFlow": {"entityDataProvider": "/Plot", "flowDataProvider": "/Uid", "useTemplate": true,
        "flowTid": 7, "sorting": 3, "requestParams": [["ComputeUnitCode.CLIENT_PARAM_INT64"]]}}},
    "Submit": {"components": {"DRBatchExecuteSubmit": {"startDataProvider": "/Start", "statusDataProvider": "/Status"}}})");
  Store("Amount", 5);
  Part<DataRenderer>("Add").Do();
  // The renderer wrote this uid itself. The second render reads it from the same storage, and that
  // is how it comes to replace the entry and not to add another.
  const int64_t uid = Stored<Int64>("Uid");
  EXPECT_NE(uid, 0);
  Store("Amount", 7);
  Part<DataRenderer>("Add").Do();  // the same entry, with the second parameters
  EXPECT_EQ(Stored<Int64>("Uid"), uid);
  ASSERT_EQ(Batch().FlowCount(), 1);
  // The renderer was given template 7; the queued entry already carries the plot's own flow, 102.
  EXPECT_EQ(Batch().Flows()[0].flowTid, 102);

  Part<DataRenderer>("Submit").Do();
  // Start is true as soon as Do returns and falls back when the result arrives, so it has to be
  // read before Settle.
  EXPECT_TRUE(Stored<Boolean>("Start"));
  Settle();
  EXPECT_FALSE(Stored<Boolean>("Start"));
  EXPECT_TRUE(Stored<Boolean>("Status"));
  EXPECT_EQ(Get<Int64>(plot, "Water"), 7);
}

// Start falls back when a submit is answered. A refused one gets no answer, so Start must already
// read false when Do returns, without any settling.
TEST_F(BatchRenderers, ARefusedSubmitDoesNotLeaveTheStartTrue) {
  Show(R"("Start": {"components": {"DPStorageForBool": {}}},
    "Submit": {"components": {"DRBatchExecuteSubmit": {"startDataProvider": "/Start"}}})");
  Batch().AddFlow(0, 101, 0, {});
  Batch().Submit();  // pending: the next is refused, and never calls back
  Part<DataRenderer>("Submit").Do();
  EXPECT_FALSE(Stored<Boolean>("Start"));
  // Moves the server clock on by the whole length of the lock, so that the pending submit does not
  // reach past the end of the test.
  Time::SetServerTime(Time::NowMillisecond() + TarnwickBatchExecuteManager::kLockMilliseconds, 0);
  Settle();
}

// Entries are numbered downwards from INT32_MAX: A, added first, gets INT32_MAX, and B gets
// INT32_MAX - 1. The queue is in rising order, so the later entry stands first.
TEST_F(BatchRenderers, DescendingEntriesRunInTheReverseOrderOfAddingAndAFalseStatusDeletes) {
  Show(R"("Plot": {"components": {"DPEntity": {"entityTid": 100}}},
    "A": {"components": {"DPStorageForInt64": {}}}, "B": {"components": {"DPStorageForInt64": {}}},
    "C": {"components": {"DPStorageForInt64": {}}}, "Keep": {"components": {"DPStorageForBool": {}}},
    "AddA": {"components": {"DRBatchExecuteAddFlowSortDescending": {"entityDataProvider": "/Plot",
        "flowDataProvider": "/A", "flowTid": 101}}},
    "AddB": {"components": {"DRBatchExecuteAddFlowSortDescending": {"entityDataProvider": "/Plot",
        "flowDataProvider": "/B", "flowTid": 101}}},
    "AddC": {"components": {"DRBatchExecuteReplaceOrDelFlowByStatus": {"entityDataProvider": "/Plot",
        "flowDataProvider": "/C", "flowTid": 101, "dataProvider": "/Keep"}}},
    "DelA": {"components": {"DRBatchExecuteDelFlow": {"flowDataProvider": "/A"}}},
    "Clear": {"components": {"DRBatchExecuteClear": {}}})");
  Part<DataRenderer>("AddA").Do();
  Part<DataRenderer>("AddB").Do();
  EXPECT_EQ(Sortings(), (std::vector<int64_t>{INT32_MAX - 1, INT32_MAX}));  // B before A
  EXPECT_EQ(Batch().Flows()[0].flowUid, Stored<Int64>("B"));

  // The status chooses the branch: true queues an entry and stores its uid in C, false deletes the
  // entry which that uid names. The count goes from 2 to 3 and back to 2.
  Store("Keep", true);
  Part<DataRenderer>("AddC").Do();
  EXPECT_EQ(Batch().FlowCount(), 3);
  Store("Keep", false);
  Part<DataRenderer>("AddC").Do();
  EXPECT_EQ(Batch().FlowCount(), 2);

  Part<DataRenderer>("DelA").Do();
  EXPECT_EQ(Batch().FlowCount(), 1);
  Part<DataRenderer>("DelA").Do();  // names no entry now
  EXPECT_EQ(Batch().FlowCount(), 1);
  Part<DataRenderer>("Clear").Do();
  EXPECT_EQ(Batch().FlowCount(), 0);
}

// A parameter whose provider has lost its value goes with its last bytes, and the later ones are still read.
TEST_F(BatchRenderers, AParameterWithoutAValueKeepsItsBytesAndTheNextIsStillRead) {
  Show(R"("Plot": {"components": {"DPEntity": {"entityTid": 100}}},
    "Amount": {"components": {"DPStorageForInt64": {}}}, "Uid": {"components": {"DPStorageForInt64": {}}},
    "Add": {"components": {
      "DPRequestParam": {"requestParams": [[1, "/Amount"], [2, "/Amount"]]},
      "DRBatchExecuteAddFlow": {"entityDataProvider": "/Plot", "flowDataProvider": "/Uid", "flowTid": 101,
        "requestParams": [[1], [2]]}}})");
  Store("Amount", 5);
  Part<DataRenderer>("Add").Do();
  ASSERT_EQ(Batch().FlowCount(), 1);
  // Both values are copied out as strings, since the next render replaces the parameters of this
  // same entry.
  const std::string first = Batch().Flows()[0].parameter.Find(1)->front();
  const std::string second = Batch().Flows()[0].parameter.Find(2)->front();

  // Index 0 is the parameter with key 1. Just that one loses its provider; key 2 still reads
  // Amount, which changes from 5 to 7, so its bytes must differ while those of key 1 stay as they
  // were for 5.
  Part<DPRequestParam>("Add").requestParams[0].dataProvider = binding::Given(nullptr);
  Store("Amount", 7);
  Part<DataRenderer>("Add").Do();
  ASSERT_EQ(Batch().FlowCount(), 1);
  const RequestParams& sent = Batch().Flows()[0].parameter;
  EXPECT_EQ(sent.Find(1)->front(), first) << "the one without a value keeps what it had";
  EXPECT_NE(sent.Find(2)->front(), second) << "the one after it is read anew";
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// No entity has the id 999, so there is nothing through which template 7 could become a flow. The
// queue stays empty and no uid is written.
TEST_F(BatchRenderers, ATemplateNeedsAnEntity) {
  Show(R"("None": {"components": {"DPEntity": {"entityTid": 999}}}, "Uid": {"components": {"DPStorageForInt64": {}}},
    "Add": {"components": {"DRBatchExecuteAddFlow": {"entityDataProvider": "/None", "flowDataProvider": "/Uid",
        "useTemplate": true, "flowTid": 7}}})");
  Part<DataRenderer>("Add").Do();
  EXPECT_EQ(Batch().FlowCount(), 0);
  EXPECT_EQ(Stored<Int64>("Uid"), 0);
  TakeErrors();
}

}  // namespace
}  // namespace project
