/*
 * Checks who hears an Event, in what order, and when a handler stops hearing it. Handlers write
 * into a Diary or a string, so the finished text shows each call in order. Much of it concerns
 * changes made in the middle of a raise, by the handlers themselves or by other threads. The last
 * test covers Callback, which is tied to a target in the same way.
 */
#include <thread>

#include "support/base/log_capture.h"

namespace base {
namespace {

struct Diary : RefCounted {
  void Note(int number) { text += std::to_string(number); }
  void Tick() { text += '.'; }
  std::string text;
};

static_assert(sizeof(Event<int>) == sizeof(void*));

TEST(Events, KeepOrderAndDuplicatesAndRemoveTheLastEqual) {
  Event<int> event;
  auto diary = Make<Diary>();
  event.Add(diary, &Diary::Note);
  event.Add(diary, &Diary::Tick);
  event.Add(diary, &Diary::Note);
  auto token = event.Add([&] { diary->text += '!'; });
  event.Raise(1);
  // A handler is known by its target and method together, so another Diary's Note does not match.
  EXPECT_FALSE(event.Remove(Make<Diary>(), &Diary::Note));
  EXPECT_TRUE(event.Remove(diary, &Diary::Note));
  EXPECT_TRUE(event.Remove(token));
  EXPECT_FALSE(event.Remove(Event<int>::Handler())) << "an empty token removes nothing";
  event.Raise(2);
  // Note is already there, and AddUnique moves it to the end: the last raise writes ".3" where the
  // one before wrote "2.".
  event.AddUnique(diary, &Diary::Note);
  event.Raise(3);
  EXPECT_EQ(diary->text, "1.1!2..3");
}

TEST(Events, ClearingDropsEveryHandler) {
  Event<int> event;
  auto diary = Make<Diary>();
  event.Add(diary, &Diary::Note);
  event.Add([&] { diary->text += '!'; });
  event.Clear();
  event.Raise(1);
  EXPECT_TRUE(event.Empty());
  EXPECT_FALSE(event.Remove(diary, &Diary::Note));
  EXPECT_EQ(diary->text, "");
}

TEST(Events, RaiseOverASnapshot) {
  auto event = std::make_unique<Event<int>>();
  auto diary = Make<Diary>();
  event->Add([&] {
    event->Remove(diary, &Diary::Note);
    event->Add(diary, &Diary::Tick);
    // The event is destroyed inside its own raise, which must go on from the handlers it started
    // with: Note still hears 1, and Tick, added too late, does not.
    event.reset();
  });
  event->Add(diary, &Diary::Note);
  event->Raise(1);
  EXPECT_EQ(diary->text, "1");
}

TEST(Events, AHandlerSubscribedFirstIsHeardBeforeTheOthersFromTheNextRaiseOn) {
  Event<> event;
  std::string heard;
  Subscription late;
  Subscription second = event.Subscribe([&] {
    heard += "b";
    // Added during the first raise and only once, it is silent in that one ("bc") and leads the
    // second ("abc").
    if (!late) late = event.SubscribeFirst([&] { heard += "a"; });
  });
  Subscription third = event.Subscribe([&] { heard += "c"; });
  event.Raise();
  event.Raise();
  EXPECT_EQ(heard, "bcabc");
  late.End();
  event.Raise();
  EXPECT_EQ(heard, "bcabcbc");
}

TEST(Events, AHandlerRemovedDuringARaiseHearsThatOneOnly) {
  Event<int> event;
  auto diary = Make<Diary>();
  event.Add([&] { event.Remove(diary, &Diary::Note); });
  event.Add(diary, &Diary::Note);
  event.Raise(1);
  event.Raise(2);
  EXPECT_EQ(diary->text, "1");
}

TEST(Events, AGuardedRaiseLogsWhatAHandlerThrowsAndGoesOn) {
  LogCapture log;
  Event<int> event;
  auto diary = Make<Diary>();
  event.Add([](int) { throw Error("spoiled"); });
  event.Add(diary, &Diary::Note);
  event.RaiseGuarded(1);
  EXPECT_EQ(diary->text, "1");
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("spoiled")));
  // A plain Raise lets the error out, so Note, next in line, is not reached.
  EXPECT_THROW(event.Raise(2), Error);
  EXPECT_EQ(diary->text, "1");
}

TEST(Events, HandlersEndWithTheirTargetOrSubscription) {
  Event<int> event;
  int calls = 0;
  auto owner = Make<Diary>();
  event.Add(owner, [&] { ++calls; });
  Subscription later;
  // Ending a Subscription works at once, even within the raise under way: the handler that adds
  // 100 is next and yet does not run.
  Subscription first = event.Subscribe([&] { later.End(); });
  later = event.Subscribe([&] { calls += 100; });
  event.Raise(0);
  owner = nullptr;
  event.Raise(0);
  EXPECT_EQ(calls, 1);
  first = {};
  EXPECT_TRUE(event.Empty());
}

TEST(Events, MayBeUsedFromSeveralThreads) {
  Event<> event;
  std::atomic<int> calls = 0;
  event.Add([&] { ++calls; });
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        for (int round = 0; round < 500; ++round) {
          // The owner dies with each round, so handlers go by token in odd rounds and with their
          // target in even ones.
          auto owner = Make<Diary>();
          auto token = event.Add(owner, [] {});
          event.Raise();
          if (round % 2) event.Remove(token);
        }
      });
    }
  }
  // Four threads raise 500 times each, and the threads are joined before the count is read.
  EXPECT_EQ(calls, 2000);
}

TEST(Callbacks, AreSkippedOnceTheTargetIsGone) {
  auto owner = Make<Diary>();
  Callback<int(int)> twice(owner, [](int number) { return number * 2; });
  EXPECT_EQ(twice(4), 8);
  owner = nullptr;
  EXPECT_EQ(twice(4), 0);
  EXPECT_FALSE(Action(std::function<void()>()));
}

}  // namespace
}  // namespace base
