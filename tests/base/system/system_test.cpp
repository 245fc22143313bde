/*
 * Checks the parts of the program that touch the system: log, clocks, calendar, random numbers,
 * files, fresh starts and threads. Several of these are shared by the whole process, so a test
 * that freezes the clock unfreezes it before it ends, and one that limits or closes something of
 * the process does so in a child. The log is observed through a LogCapture created before the
 * first entry. What depends on a thread's own state runs in a thread made for it.
 */
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <latch>
#include <numeric>
#include <ranges>
#include <set>
#include <thread>

#include "base/system/calendar.h"
#include "base/system/clock.h"
#include "base/system/clock_offset.h"
#include "base/system/fresh_start.h"
#include "base/system/random.h"
#include "base/system/this_thread.h"
#include "support/base/in_child.h"
#include "support/base/log_capture.h"
#include "support/base/temp_folder.h"

namespace base {
namespace {

using testing::ElementsAre;

TEST(Log, FormatsOnlyWithArguments) {
  LogCapture log;
  // Without arguments the text is not a format, so its braces pass through unchanged.
  Log::Info("{\"raw\": {0}}");
  Log::Warning("[{0}]", 3);
  EXPECT_TRUE(Guarded([] {}));
  // The message holds an unmatched brace and must be logged as it is. The next line throws an int,
  // which has no message, so only the presence of an entry is checked for it.
  EXPECT_FALSE(Guarded([] { throw Error("{broken"); }));
  EXPECT_FALSE(Guarded([] { throw 5; }));
  EXPECT_THAT(log.Infos(), ElementsAre("{\"raw\": {0}}"));
  EXPECT_THAT(log.Warnings(), ElementsAre("[3]"));
  EXPECT_THAT(log.Errors(), ElementsAre("{broken", testing::_));
}

TEST(Log, ListenersMayLogThrowAndComeAndGoWhileOthersLog) {
  LogCapture log;
  // This listener is called for the other thread's entries and each time logs and throws. Were
  // either to reach the log, there would be more than 200 entries at the end, or no end at all.
  LogListener unruly([](const LogEntry&) {
    Log::Info("again");
    throw Error("and again");
  });
  std::jthread other([] {
    for (int i = 0; i < 200; ++i) Log::Info("other");
  });
  // Each listener is a temporary that is registered and gone again at once, while the other thread
  // is logging.
  for (int i = 0; i < 200; ++i) LogListener([](const LogEntry&) {});
  other.join();
  EXPECT_EQ(log.Entries().size(), 200);
}

TEST(Log, TheConsoleShowsEachEntryAtItsOwnLevel) {
  const std::pair<LogLevel, std::string_view> cases[] = {{LogLevel::Info, "info"},
                                                         {LogLevel::Warning, "warning"},
                                                         {LogLevel::Error, "error"},
                                                         {LogLevel::Exception, "error"}};
  // Echo is on until someone turns it off: a program that never asks still shows its log.
  EXPECT_TRUE(Log::SetEcho(true));
  for (const auto& [level, name] : cases) {
    testing::internal::CaptureStderr();
    Log::Write(level, "the entry");
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_THAT(line, testing::HasSubstr(std::string(name))) << name;
    EXPECT_THAT(line, testing::HasSubstr("the entry")) << name;
  }
}

TEST(Clock, AnOffsetIsReadInHoursMinutesSecondsAndMilliseconds) {
  // Each number needs a unit, and the parts add up: 1h30m is 3,600,000 + 1,800,000. A number too
  // large gives no value instead of wrapping round.
  const std::pair<std::string_view, std::optional<int64_t>> cases[] = {{"8h", 28'800'000},
                                                                       {"1h30m", 5'400'000},
                                                                       {"90s", 90'000},
                                                                       {"250ms", 250},
                                                                       {"-2m", -120'000},
                                                                       {"0s", 0},
                                                                       {"", std::nullopt},
                                                                       {"8", std::nullopt},
                                                                       {"h", std::nullopt},
                                                                       {"8d", std::nullopt},
                                                                       {"8h ", std::nullopt},
                                                                       {"99999999999999999h", std::nullopt},
                                                                       // The longest offset, 2^50 ms, and one more.
                                                                       {"1125899906842624ms", int64_t{1} << 50},
                                                                       {"1125899906842625ms", std::nullopt}};
  for (const auto& [text, milliseconds] : cases) EXPECT_EQ(ParseClockOffset(text), milliseconds) << text;
}

TEST(Clock, AShiftMovesTheWallClockAlone) {
  // Frozen, neither clock moves by itself, so the results can be compared exactly: 1,000,000 +
  // 28,800,000 = 29,800,000.
  Clock::Freeze();
  const int64_t start = Clock::Nanoseconds();
  Clock::SetWallMilliseconds(1'000'000);
  ShiftWallClock(28'800'000);
  EXPECT_EQ(Clock::WallMilliseconds(), 29'800'000);
  EXPECT_EQ(Clock::Nanoseconds(), start);
  Clock::Unfreeze();
}

TEST(Clock, MovesOnlyAsToldWhileFrozen) {
  Clock::Freeze();
  const int64_t start = Clock::Nanoseconds();
  Clock::SetWallMilliseconds(1'000'000);
  // Advancing from another thread shows that the frozen time belongs to the whole process and not
  // to one thread.
  std::thread([] { Clock::Advance(3600.25); }).join();
  EXPECT_EQ(Clock::WallMilliseconds(), 4'600'250);
  EXPECT_EQ(Clock::Nanoseconds() - start, 3'600'250'000'000);

  Clock::Unfreeze();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Once unfrozen, the wall clock runs on from where it was set and does not jump to the real
  // time. The upper bound leaves almost 100 seconds for a slow machine.
  EXPECT_GT(Clock::WallMilliseconds(), 4'600'250);
  EXPECT_LT(Clock::WallMilliseconds(), 4'700'000);
}

TEST(Clock, CountsLocalTicksOf100NanosecondsFromTheYearOne) {
  Clock::Freeze();
  // Wall time 0 is the start of 1970 in UTC. The ticks count local time, so the zone's offset is
  // added at 10,000 ticks to the millisecond.
  Clock::SetWallMilliseconds(0);
  const int64_t offset = Clock::LocalOffsetMilliseconds();
  EXPECT_EQ(Clock::LocalTicks(), 621'355'968'000'000'000 + offset * 10'000);
  // 1.5 microseconds are 15 ticks, too little for a count in milliseconds to show.
  Clock::Advance(1.5e-6);
  EXPECT_EQ(Clock::LocalTicks(), 621'355'968'000'000'015 + offset * 10'000);
  Clock::Unfreeze();
}

TEST(Calendar, ConvertsBothWays) {
  const CalendarTime leapDay{2024, 2, 29, 23, 59, 58, 7};
  EXPECT_EQ(leapDay.ToMilliseconds(), 1'709'251'198'007);
  EXPECT_EQ(CalendarTime::FromMilliseconds(1'709'251'198'007), leapDay);
  // Days count from Sunday as 0, and this was a Thursday.
  EXPECT_EQ(leapDay.WeekDay(), 4);
  // Times before 1970 round down to the earlier day, not towards zero.
  EXPECT_EQ(CalendarTime::FromMilliseconds(-1), (CalendarTime{1969, 12, 31, 23, 59, 59, 999}));
  // A day that its month lacks is refused, not carried over into March.
  EXPECT_THROW((CalendarTime{2023, 2, 29}.ToMilliseconds()), Error);
  EXPECT_THROW(CalendarTime::FromMilliseconds(INT64_MAX), Error);

  // The calendar runs from the first moment of year 1 to the last of 9999, both ends included.
  const CalendarTime first{1, 1, 1}, last{9999, 12, 31, 23, 59, 59, 999};
  EXPECT_EQ(CalendarTime::FromMilliseconds(first.ToMilliseconds()), first);
  EXPECT_EQ(CalendarTime::FromMilliseconds(last.ToMilliseconds()), last);
  EXPECT_THROW(CalendarTime::FromMilliseconds(first.ToMilliseconds() - 1), Error);
  EXPECT_THROW(CalendarTime::FromMilliseconds(last.ToMilliseconds() + 1), Error);
}

TEST(Random, IsTheSameEverywhereAndKeepsToItsRange) {
  // The first draw from seed 0 is pinned, so any change to the generator shows here.
  EXPECT_EQ(Random(0).Bits(), 0xE220A8397B1DCDAF);
  Random random(7);
  std::set<int> drawn;
  // The upper bound is not drawn: -2 to 2 yields four values. The exception is a range whose
  // bounds are equal, which gives that value.
  for (int i = 0; i < 200; ++i) drawn.insert(random.Int32(-2, 2));
  EXPECT_THAT(drawn, ElementsAre(-2, -1, 0, 1));
  EXPECT_EQ(random.Int64(5, 5), 5);
  EXPECT_THROW(random.Int64(5, 4), Error);
}

TEST(Random, FollowsAScript) {
  // Each scripted number is the fraction of the range that the next draw takes: 0.999 of the ten
  // values from 10 gives 10 + 9 = 19.
  Random::Script({0, 0.999, 0.25, 0.5});
  EXPECT_EQ(Random::Shared().Int32(10, 20), 10);
  EXPECT_EQ(Random::Shared().Int32(10, 20), 19);
  EXPECT_EQ(Random::Shared().Fraction(), 0.25);
  // The width, 2^64 - 1, fits no int64_t. Half of it, rounded down, is 2^63 - 1, which leads from
  // INT64_MIN to -1; a width held in a double would be rounded and end at 0.
  EXPECT_EQ(Random::Shared().Int64(INT64_MIN, INT64_MAX), -1);
}

TEST(Random, ASavedStateRepeatsItsDrawsAndLeavesTheRestUntouched) {
  Random random(11);
  random.Bits();
  const uint64_t saved = random.State();
  // A copy makes the draw, so the original stays at the saved state.
  const uint64_t next = Random(random).Bits();

  random.Seed(12345);
  const uint64_t seeded = random.Bits();
  random.Restore(saved);
  EXPECT_EQ(random.Bits(), next);
  // Seeding again after a restore must start the same sequence, with nothing left over from the
  // state before.
  random.Seed(12345);
  EXPECT_EQ(random.Bits(), seeded);
}

TEST(Files, WritesWholeFilesAndTellsAbsentFromUnreadable) {
  TempFolder folder;
  // The length is given because the zero byte would otherwise end the string after "a".
  const std::string bytes("a\0b", 3);
  WriteFile(folder / "new/file", "to be replaced");
  WriteFile(folder / "new/file", bytes);
  folder.Write(".hidden/file", "");
  EXPECT_EQ(ReadFile(folder / "new/file"), bytes);
  // Paths are relative to the root, and what lies in a hidden folder is left out.
  EXPECT_THAT(ListFiles(folder.Root()), ElementsAre("new/file"));
  EXPECT_EQ(ReadFileIfExists(folder / "none"), std::nullopt);
  // The path exists but is a folder: that is an error, and must not be reported as an absent file.
  EXPECT_THROW(ReadFileIfExists(folder / "new"), FileError);
  EXPECT_THROW(WriteFile(folder / "new", "over a folder"), FileError);
  // Only "new" and ".hidden" remain, so the write that failed left no draft behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 2);
}

// Past RLIMIT_FSIZE a write fails with EFBIG, as one to a full device does with ENOSPC.
TEST(Files, AWriteThatTheDeviceRefusesFailsAtOnceAndKeepsTheOldFile) {
  TempFolder folder;
  WriteFile(folder / "file", "old");
  // The limit and the ignored signal cannot be allowed to outlast the test, so they are set in a
  // child process; its exit code 0 reports that the write failed as expected.
  EXPECT_TRUE(InChild([&] {
    // By default this signal ends the process at the limit; ignored, it lets the write return an
    // error instead.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{.rlim_cur = 4096, .rlim_max = RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteFile(folder / "file", std::string(1 << 20, 'x'));
    } catch (const FileError&) {
      return 0;
    }
    return 1;
  }));
  EXPECT_EQ(ReadFile(folder / "file"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 1) << "a draft is left";
}

// A process started with its standard input closed is given descriptor 0 for the first file that it opens.
TEST(Files, AFileOpenedAsDescriptorZeroIsReadAndWritten) {
  TempFolder folder;
  EXPECT_TRUE(InChild([&] {
    // POSIX gives a new file the lowest free descriptor, so the next open returns 0, which code
    // must not take for a failure.
    close(STDIN_FILENO);
    try {
      WriteFile(folder / "file", "new");
      return ReadFile(folder / "file") == "new" ? 0 : 1;
    } catch (const FileError&) {
      return 2;
    }
  }));
}

TEST(Files, OutsideNamesStayInside) {
  // Two dots inside a name are harmless; only a part that is ".." itself climbs.
  EXPECT_EQ(PathUnder("/data", "a/b..c"), "/data/a/b..c");
  using namespace std::string_view_literals;
  // The sv literals keep the full length, so the last name really contains its zero byte.
  for (std::string_view name : {""sv, "/etc/passwd"sv, ".."sv, "a/../../b"sv, "a//b"sv, "..\\b"sv, "a\0b"sv}) {
    EXPECT_THROW(PathUnder("/data", name), FileError) << name;
  }
}

TEST(FreshStartTest, AFreshStartAskedForInsideOneIsRefused) {
  // These are static because the registered function stays for the rest of the process and may run
  // after this test has returned.
  static bool nest = false;
  static int runs = 0, refused = 0;
  // A static is initialized once, so repeating the test does not register the function a second
  // time.
  [[maybe_unused]] static const bool registered = (FreshStart::Register("nesting",
                                                                        [] {
                                                                          ++runs;
                                                                          // Clearing the flag as it is read lets only the
                                                                          // first run nest, so an inner start that was let
                                                                          // through would not recurse.
                                                                          if (!std::exchange(nest, false)) return;
                                                                          try {
                                                                            FreshStart::Raise();
                                                                          } catch (const Error&) {
                                                                            ++refused;
                                                                          }
                                                                        }),
                                                   true);
  nest = true;
  // Counts from an earlier run of this test, or from a fresh start elsewhere, are dropped.
  runs = refused = 0;
  FreshStart::Raise();
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(runs, 1) << "the drops ran once";
}

TEST(ThisThread, NamesAndLowersOnlyItself) {
  const int mine = ThisThread::Niceness();
  // A thread can lower itself freely but usually needs a privilege to come back, so it is done in
  // one that ends here.
  std::thread([] {
    const int before = ThisThread::Niceness();
    ThisThread::Name("SpritePositionWriter");
    // Linux allows a thread name 15 characters and the final zero, so the longer name must arrive
    // shortened.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_STREQ(name, "SpritePositionW");
    ThisThread::Lower(2);
    EXPECT_EQ(ThisThread::Niceness(), std::min(before + 2, PRIO_MAX - 1));
    ThisThread::Lowest();
    EXPECT_EQ(ThisThread::Niceness(), PRIO_MAX - 1);
  }).join();
  EXPECT_EQ(ThisThread::Niceness(), mine);
}

// Threads that each want a whole processor, on one, wait for it: three spinning for a while share what one runs in it,
// and so wait twice as long as it between them, more when others share that processor too.
TEST(ThisThread, CountsTheTimeItWaitedForAProcessorItShares) {
  if (!ThisThread::SecondsWaitingForAProcessor()) GTEST_SKIP() << "the system keeps no such count";
  cpu_set_t one;
  // The processor is picked from those this process may use, because processor 0 may not be among
  // them.
  ASSERT_EQ(sched_getaffinity(0, sizeof one, &one), 0);
  const int first =
      *std::ranges::find_if(std::views::iota(0, CPU_SETSIZE), [&](int cpu) { return CPU_ISSET(cpu, &one); });
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  constexpr double kSpin = 0.2;
  constexpr int kThreads = 3;
  // Without the latch the first thread could spin alone for part of its time and wait less.
  std::latch ready(kThreads);
  std::array<double, kThreads> waited{};
  std::vector<std::thread> threads;
  for (double& wait : waited) {
    threads.emplace_back([&] {
      pthread_setaffinity_np(pthread_self(), sizeof one, &one);
      ready.arrive_and_wait();
      const double before = ThisThread::SecondsWaitingForAProcessor().value();
      // The loop ends by elapsed time, not by work done, so time spent waiting for the processor
      // counts towards the 0.2 seconds.
      for (const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSpin);
           std::chrono::steady_clock::now() < end;) {
      }
      wait = ThisThread::SecondsWaitingForAProcessor().value() - before;
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Three threads present for 0.2 seconds make 0.6, of which the one processor serves 0.2. That
  // leaves about 0.4 of waiting, and the test asks for 0.3.
  EXPECT_GE(std::accumulate(waited.begin(), waited.end(), 0.0), 1.5 * kSpin)
      << waited[0] << ", " << waited[1] << " and " << waited[2];
}

}  // namespace
}  // namespace base
