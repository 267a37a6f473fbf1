// stream_work_test.cpp: what keeps the streaming thread free: the picture writer's bounded
// hand-over, the wait bounded by progress, and interrupts caught as a flag.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/znsshot/interrupts.h"
#include "host/znsshot/picture_writer.h"
#include "host/znsshot/stream_watch.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace znsshot::host {
namespace {

using namespace std::chrono_literals;

// A one-row picture whose bytes all hold `value`.
struct Picture {
  // Four pixels of three bytes fill the 12 byte row. `bmBits` points into this object's own
  // vector, so a copied Picture would still refer to the original's bytes.
  explicit Picture(BYTE value) : pixels(12, value) {
    record.bmWidth = 4;
    record.bmHeight = 1;
    record.bmWidthBytes = 12;
    record.bmBitsPixel = 24;
    record.bmBits = pixels.data();
  }
  std::vector<BYTE> pixels;
  BITMAP record{};
};

// A disk for the writer: records what reaches each file, fails where told, and holds a write while
// the test keeps it closed.
class FakeDisk {
 public:
  bool Write(const BITMAP& picture, const std::string& file, std::string* error) {
    // The start is noted before the wait, so WaitUntilStarted sees a file that a closed disk is
    // holding. The wait gives up the lock, which lets the test open the disk or set a failure
    // meanwhile.
    std::unique_lock lock(m_lock);
    m_started.push_back(file);
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
    // Looked up after the wait, so a failure set while the file is held still applies. A failed
    // file stays in `m_started` but does not enter `m_files`.
    if (file == m_failing) {
      *error = "cannot write " + file + ": no room";
      return false;
    }
    const BYTE* bytes = static_cast<const BYTE*>(picture.bmBits);
    m_files.push_back({file, std::vector<BYTE>(bytes, bytes + picture.bmWidthBytes * picture.bmHeight)});
    return true;
  }
  PictureWriter::WriteFile Writer() {
    // The function keeps a pointer to this disk, so the disk must outlive the writer. The tests
    // declare it first for that reason of lifetime.
    return [this](const BITMAP& picture, const std::string& file, std::string* error) {
      return Write(picture, file, error);
    };
  }

  void Close() {
    Set([this] { m_open = false; });
  }
  void Open() {
    Set([this] { m_open = true; });
  }
  void FailOn(std::string file) {
    Set([&] { m_failing = std::move(file); });
  }
  bool WaitUntilStarted(size_t count) {
    std::unique_lock lock(m_lock);
    // The limit turns a hang into a false result. At least `count` is enough, because further
    // files may start before the test looks.
    return m_changed.wait_for(lock, 10s, [&] { return m_started.size() >= count; });
  }
  std::vector<std::string> Started() {
    std::lock_guard lock(m_lock);
    return m_started;
  }
  std::vector<std::pair<std::string, std::vector<BYTE>>> Files() {
    std::lock_guard lock(m_lock);
    return m_files;
  }

 private:
  template <typename Change>
  void Set(Change change) {
    // Changing the state under the lock means a waiting thread cannot miss it between checking its
    // condition and going to sleep.
    std::lock_guard lock(m_lock);
    change();
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = true;
  std::string m_failing;
  std::vector<std::string> m_started;
  std::vector<std::pair<std::string, std::vector<BYTE>>> m_files;
};

std::vector<std::string> Names(const std::vector<PictureWriter::Written>& written) {
  std::vector<std::string> names;
  for (const auto& w : written) names.push_back(w.file);
  return names;
}

TEST(PictureWriterTest, WritesCopiesOfThePicturesInOrderAndAnnouncesEachWhenComplete) {
  FakeDisk disk;
  std::vector<std::pair<std::string, size_t>> announced;
  // The callback needs the writer, which is itself built with the callback. The pointer is set
  // before the first Queue, so no announcement finds it null.
  PictureWriter* self = nullptr;
  bool announcingSaid = true;  // the writer says so while it announces: a paused terminal is no stall
  PictureWriter writer(2, disk.Writer(), [&](const PictureWriter::Written& written, size_t count) {
    // `announced` and `announcingSaid` have no lock of their own, so the test reads them only
    // after Finish.
    announced.push_back({written.file, count});
    announcingSaid = announcingSaid && self->Announcing();
  });
  self = &writer;
  for (BYTE value : {1, 2, 3}) {
    Picture picture(value);
    ASSERT_TRUE(writer.Queue(picture.record, "p" + std::to_string(value), value * 100));
    // Had the writer kept only the pointer, 0xEE could end up in the file instead of `value`.
    picture.pixels.assign(12, 0xEE);  // the caller's picture is gone once Queue returns
  }
  writer.Finish();
  const auto files = disk.Files();
  ASSERT_EQ(files.size(), 3u);
  for (BYTE value : {1, 2, 3}) {
    EXPECT_EQ(files[value - 1].first, "p" + std::to_string(value));
    EXPECT_EQ(files[value - 1].second, std::vector<BYTE>(12, value));
  }
  const std::vector<std::pair<std::string, size_t>> expected = {{"p1", 1}, {"p2", 2}, {"p3", 3}};
  EXPECT_EQ(announced, expected);
  EXPECT_TRUE(announcingSaid);
  EXPECT_FALSE(writer.Announcing());
  EXPECT_EQ(writer.Done().back().catchTime, 300);
  EXPECT_EQ(writer.Error(), "");
}

// The stream hands over while a file is being written; only a full queue makes it wait.
TEST(PictureWriterTest, TheHandOverWaitsOnlyWhenTheQueueIsFull) {
  FakeDisk disk;
  disk.Close();
  PictureWriter writer(2, disk.Writer(), nullptr);
  Picture picture(7);
  ASSERT_TRUE(writer.Queue(picture.record, "p1", 0));
  // Without this wait p1 might still take one of the two places, and queueing p3 would then block
  // this thread while the disk is closed.
  ASSERT_TRUE(disk.WaitUntilStarted(1));  // p1 is being written: it left the queue
  EXPECT_EQ(writer.Busy(), "writing p1");
  ASSERT_TRUE(writer.Queue(picture.record, "p2", 0));
  ASSERT_TRUE(writer.Queue(picture.record, "p3", 0));
  // The call is expected to block, so it runs on a thread of its own. This thread stays free to
  // open the disk, which lets p1 finish and makes room.
  auto fourth = std::async(std::launch::async, [&] { return writer.Queue(picture.record, "p4", 0); });
  EXPECT_EQ(fourth.wait_for(200ms), std::future_status::timeout) << "the queue holds two pictures";
  disk.Open();
  EXPECT_TRUE(fourth.get());
  writer.Finish();
  EXPECT_EQ(Names(writer.Done()), (std::vector<std::string>{"p1", "p2", "p3", "p4"}));
}

TEST(PictureWriterTest, TheFirstFailureEndsTheWritingAndRefusesLaterPictures) {
  FakeDisk disk;
  disk.FailOn("p2");
  // The closed disk holds p1 until all three are queued. Otherwise p2 could fail first and the
  // Queue of p3 would be refused.
  disk.Close();
  PictureWriter writer(4, disk.Writer(), nullptr);
  Picture picture(7);
  for (const char* file : {"p1", "p2", "p3"}) ASSERT_TRUE(writer.Queue(picture.record, file, 0));
  disk.Open();
  ASSERT_TRUE(disk.WaitUntilStarted(2));
  // The writer may not have taken in the failure yet: a picture queued meanwhile is dropped.
  for (int tries = 0; tries < 100 && writer.Error().empty(); ++tries) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(writer.Queue(picture.record, "p4", 0));
  writer.Finish();
  EXPECT_EQ(writer.Error(), "cannot write p2: no room");
  EXPECT_EQ(Names(writer.Done()), std::vector<std::string>{"p1"});
  EXPECT_EQ(disk.Started(), (std::vector<std::string>{"p1", "p2"})) << "nothing is written after a failure";
}

// Cancelling completes the file under way, drops the queue and lets a waiting hand-over go.
TEST(PictureWriterTest, CancelCompletesTheCurrentFileDropsTheQueueAndFreesAWaitingStream) {
  FakeDisk disk;
  disk.Close();
  // With room for one picture, p1 is being written, p2 fills the queue and p3 has to wait.
  PictureWriter writer(1, disk.Writer(), nullptr);
  Picture picture(7);
  ASSERT_TRUE(writer.Queue(picture.record, "p1", 0));
  ASSERT_TRUE(disk.WaitUntilStarted(1));
  ASSERT_TRUE(writer.Queue(picture.record, "p2", 0));
  auto waiting = std::async(std::launch::async, [&] { return writer.Queue(picture.record, "p3", 0); });
  ASSERT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
  // Cancel may wait for p1, which the closed disk holds. Called on this thread, it could keep Open
  // below from being reached.
  auto cancelled = std::async(std::launch::async, [&] { writer.Cancel(); });
  // Checked while the disk is still closed, so it is the cancelling and not a freed place that
  // lets p3 go.
  EXPECT_FALSE(waiting.get()) << "a stream waiting for room is let go";
  disk.Open();
  cancelled.get();
  EXPECT_EQ(Names(writer.Done()), std::vector<std::string>{"p1"});
  EXPECT_EQ(disk.Started(), std::vector<std::string>{"p1"});
  EXPECT_EQ(writer.Error(), "");
}

TEST(StreamWatchTest, EndsWhenTheStepSaysDone) {
  // The progress value stands still, but three quick steps are over long before the 10 s limit.
  const StreamWatch watch([] { return uint64_t(0); }, nullptr, 10s);
  int steps = 0;
  EXPECT_EQ(watch.Wait([&](DWORD) { return ++steps == 3; }), StreamWatch::End::Done);
  EXPECT_EQ(steps, 3);
}

// A stream that keeps moving may take longer than the stall limit; one that stops may not.
TEST(StreamWatchTest, OnlyAStreamWithoutProgressForTheStallLimitIsStuck) {
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> excused{false};
  const StreamWatch watch([&] { return progress.load(); }, [&] { return excused.load(); }, 300ms);
  const auto begun = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::steady_clock::now() - begun; };
  // Progress moves about every 20 ms, so the wait outlasts the 300 ms limit more than three times
  // over without being stuck.
  EXPECT_EQ(watch.Wait([&](DWORD) {
    std::this_thread::sleep_for(20ms);
    ++progress;
    return elapsed() > 1s;
  }),
            StreamWatch::End::Done);

  const auto stalled = std::chrono::steady_clock::now();
  // The step does not say done and the counter stands still, which leaves the stall limit to end
  // the wait.
  EXPECT_EQ(watch.Wait([&](DWORD) {
    std::this_thread::sleep_for(20ms);
    return false;
  }),
            StreamWatch::End::Stuck);
  EXPECT_GE(std::chrono::steady_clock::now() - stalled, 300ms);

  // Waiting on the user (a paused terminal) is no stall.
  excused = true;
  const auto excusedFrom = std::chrono::steady_clock::now();
  // The counter still stands, so without the excuse this wait would end as stuck after 300 ms
  // instead of reaching 1 s.
  EXPECT_EQ(watch.Wait([&](DWORD) {
    std::this_thread::sleep_for(20ms);
    return std::chrono::steady_clock::now() - excusedFrom > 1s;
  }),
            StreamWatch::End::Done);
}

TEST(StreamWatchTest, TheReportSaysWhatTheStreamWaitedFor) {
  // 29'600'000 units of 100 ns are 2.96 s. Without a last frame time the report says that no frame
  // was made.
  EXPECT_EQ(StuckReport(60s, "picture 4 of 60 at 0:03", REFERENCE_TIME(29'600'000)),
            "the stream is stuck: nothing moved for 60 s while waiting for picture 4 of 60 at 0:03 (the "
            "source's last frame began at 0:02.96)");
  EXPECT_NE(StuckReport(60s, "writing z-1.png", std::nullopt).find("(the source made no frame)"),
            std::string::npos);
}

#ifndef _WIN32
// The exit code is 128 plus the signal number, as shells report it: SIGINT is 2 and gives 130,
// SIGTERM is 15 and gives 143.
struct SignalCase {
  int signal;
  int exitCode;
};

class InterruptCatchTest : public ::testing::TestWithParam<SignalCase> {};

// Inside a catch the signal only raises the flag, which ends a wait; outside, the old handling is
// back.
TEST_P(InterruptCatchTest, TurnsTheSignalIntoItsExitCodeAndEndsAWait) {
  struct sigaction before {};
  // A null new action only reads the handling in force, to be compared once the catch is gone.
  sigaction(GetParam().signal, nullptr, &before);
  {
    InterruptCatch interrupts;
    EXPECT_FALSE(Interrupted());
    const StreamWatch watch([] { return uint64_t(0); }, nullptr, 10s);
    int steps = 0;
    const StreamWatch::End end = watch.Wait([&](DWORD) {
      // `raise` returns after the handler has run, so the flag is up when the second step returns
      // false, and a third step must not follow. The bound of 1000 ends the wait as done if the
      // flag goes unnoticed.
      if (++steps == 2) raise(GetParam().signal);
      return steps > 1000;
    });
    EXPECT_EQ(end, StreamWatch::End::Interrupted);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(InterruptExitCode(), GetParam().exitCode);
  }
  struct sigaction after {};
  sigaction(GetParam().signal, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptCatchTest,
                         ::testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143}),
                         [](const auto& info) { return info.param.signal == SIGINT ? "Int" : "Term"; });

TEST(InterruptCatchTest, ASignalTheProcessIgnoresStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGINT, &ignore, &before);
  {
    // The signal is already ignored when the catch begins, and the catch must leave it so: raising
    // it sets no flag.
    InterruptCatch interrupts;
    raise(SIGINT);
    EXPECT_FALSE(Interrupted());
  }
  // Signal handling belongs to the whole process, so the earlier action is put back for the tests
  // that follow.
  sigaction(SIGINT, &before, nullptr);
}
#endif

}  // namespace
}  // namespace znsshot::host
