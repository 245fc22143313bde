/*
 * Clicks a hand-in button and follows both sides of the exchange: the requests that reach the test
 * server, and the form and error text on the client. LogInWith fixes the backpack and the task's
 * state before login and then opens the form, so it comes first in each test. The form closes on
 * the task's state, not on the server's reply.
 */
#include "binding/base/data_consumer.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "support/engine/temp_content.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

/// Task 3 asks for two colas; its hand-in button stands in the form "hand_in".
class HandIn : public SingletonTest {
 protected:
  // The tables set the threshold: task 3 takes package 61, which is two of resource 11. So a count
  // of 1 falls short and 2 is just enough, while 0 still puts an entry in the backpack, with a
  // count of zero.
  void LogInWith(int64_t colas, TaskState state = kComplete) {
    content.Write("form_root.template", R"({"components": {"FormRoot": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartSingletons(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2 type=[777]
  Cola = 11
table ResourcePackageTable
  Colas = 61  resource=[Cola] count=[2]
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  3  input=Colas
)",
                    {&TypeOf<AssetManager>(), &TypeOf<FormManager>()});
    pb::resource_container& backpack = (*saved.resources.mutable_resource_container_map())[1];
    backpack.set_capacity(6);
    pb::resource& cola = *backpack.add_resources();
    cola.set_uid(1), cola.set_tid(11), cola.set_count(colas);
    Held(3, state);
    LogIn();
    Step();
    // The button reads its task id, 3, and its error text through the paths to its two sibling
    // nodes, so renaming a node means changing its path as well.
    content.Write("hand_in.template", R"({"components": {"UI.Form": {}}, "children": {
        "Task": {"components": {"DPDefaultForInt64": {"value": 3}}},
        "Lacking": {"components": {"DPDefaultForString": {"value": "材料不足"}}},
        "HandIn": {"components": {"DRTaskHandIn": {"dataProvider": "/Task", "lackingText": "/Lacking"}}}}})");
    form = FormManager::Open("hand_in");
    ASSERT_TRUE(form);
    Settle();
  }
  void Click() {
    form->Owner()->FindChild("HandIn")->FindComponent<DataRenderer>()->Do();
    Settle();
  }
  /// Hand-in requests that have come in and are not yet taken: all that the client has sent by now, however busy the
  /// machine.
  int Requests() {
    // Counts without taking anything out, so asking twice gives the same number; Answer is what
    // takes a request.
    Drain();
    return static_cast<int>(std::ranges::count_if(server.received, [](const std::string& payload) {
      return ParseMessage<pb::c2s>(payload).cmd() == Cmd::TaskCompleteInput.id;
    }));
  }
  void Answer(bool granted) {
    // The request has to be taken first, because the reply below is addressed to it.
    Expect(Cmd::TaskCompleteInput);
    pb::net_task_request_back reply;
    reply.set_state(granted);
    server.Reply(request, reply);
    Digest();
    Settle();
  }

  engine::TempContent content;
  Ptr<Form> form;
};

TEST_F(HandIn, WithoutWhatTheTaskAsksForItSaysSoAndAsksNothing) {
  LogInWith(1);
  // The text is static and could still hold a message from earlier, which would let the check
  // below pass without the click.
  ErrorHandler::_text.clear();
  Click();
  EXPECT_EQ(ErrorHandler::_text, "材料不足");
  EXPECT_EQ(Requests(), 0);
  EXPECT_TRUE(form->IsOpen());
}

TEST_F(HandIn, TheFormClosesOnlyOnceTheTaskHoldsTheInputs) {
  LogInWith(2);
  Click();
  Click();
  EXPECT_EQ(Requests(), 1) << "a click while the hand-in is on its way does nothing";
  Answer(true);
  EXPECT_TRUE(form->IsOpen()) << "the task has not changed yet";
  // This change of state, rather than the granted reply, is what closes the form.
  Push(3, TaskState::CompleteInput);
  Settle();
  EXPECT_FALSE(form->IsOpen());
}

// The server may take the colas before it answers: a click in between neither asks again nor says that they lack.
TEST_F(HandIn, AClickWhileTheHandInIsOnItsWayDoesNothingEvenOnceTheColasAreTaken) {
  LogInWith(2);
  Click();
  pb::net_res_change taken;
  pb::net_res_change_resource& change = *taken.add_resources();
  change.set_type(pb::del);
  change.set_container(1);
  // Matches the entry saved at login, uid 1 and tid 11 in container 1, with its full count of two.
  change.mutable_value()->set_uid(1), change.mutable_value()->set_tid(11), change.mutable_value()->set_count(2);
  server.Push(Port::ResChange.id, taken);
  Digest();
  Settle();
  ErrorHandler::_text.clear();
  Click();
  EXPECT_EQ(ErrorHandler::_text, "");
  EXPECT_EQ(Requests(), 1);
  EXPECT_TRUE(form->IsOpen());
}

TEST_F(HandIn, ARefusalLeavesTheFormOpenAndTheNextClickAsksAgain) {
  LogInWith(2);
  Click();
  Answer(false);
  EXPECT_TRUE(form->IsOpen());
  Click();
  // Still one after two clicks, since Answer took the first request and only the second is left.
  EXPECT_EQ(Requests(), 1);
}

TEST_F(HandIn, ATaskThatHoldsItsInputsAlreadyClosesTheFormAtOnce) {
  // With no colas held, the form can close only because the task's state is looked at, not the
  // backpack.
  LogInWith(0, TaskState::CompleteInput);
  Click();
  EXPECT_EQ(Requests(), 0);
  EXPECT_FALSE(form->IsOpen());
}

}  // namespace
}  // namespace project
