// source_seeking_test.cpp: CSourceSeeking by its interface: the HRESULT and the positions of each
// call, and which change hook a call reaches with which segment.
#include "baseclasses/source_seeking.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

constexpr REFERENCE_TIME kMax = std::numeric_limits<REFERENCE_TIME>::max();

enum class Hook { None, Start, Stop, Rate };

// A source of a given duration whose hooks note what reached them and commit it, unless told to
// refuse.
class SeekingProbe final : public CSourceSeeking {
 public:
  explicit SeekingProbe(REFERENCE_TIME duration) : m_duration(duration) {
    CommitSegment({0, StreamEnd()}, true);
  }

  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  void Commit(Segment segment) { CommitSegment(segment, true); }
  void Report(REFERENCE_TIME position) { SetCurrentPosition(position); }
  Segment Current() const { return CurrentSegment(); }

  HRESULT refusal = S_OK;
  Hook hook = Hook::None;
  Segment asked;

 protected:
  REFERENCE_TIME StreamDuration() const override { return m_duration; }
  HRESULT ChangeStart(const Segment& next) override {
    return Refused(Hook::Start, next) ? refusal : CSourceSeeking::ChangeStart(next);
  }
  HRESULT ChangeStop(const Segment& next) override {
    return Refused(Hook::Stop, next) ? refusal : CSourceSeeking::ChangeStop(next);
  }
  HRESULT ChangeRate(const Segment& next) override {
    return Refused(Hook::Rate, next) ? refusal : CSourceSeeking::ChangeRate(next);
  }

 private:
  bool Refused(Hook which, const Segment& next) {
    hook = which;
    asked = next;
    return FAILED(refusal);
  }

  REFERENCE_TIME m_duration;
};

TEST(SourceSeekingTest, CapabilitiesAndTimeFormats) {
  SeekingProbe seeking(1000);
  const DWORD all = CSourceSeeking::kDefaultCapabilities;
  DWORD caps = 0;
  EXPECT_EQ(seeking.GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps, all);
  const struct {
    DWORD asked;
    HRESULT expected;
    DWORD kept;
  } kChecks[] = {
      {all, S_OK, all},
      {AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanPlayBackwards, S_FALSE, AM_SEEKING_CanSeekAbsolute},
      {AM_SEEKING_CanPlayBackwards | AM_SEEKING_CanDoSegments, E_FAIL, 0},
  };
  for (const auto& check : kChecks) {
    caps = check.asked;
    EXPECT_EQ(seeking.CheckCapabilities(&caps), check.expected) << std::hex << check.asked;
    EXPECT_EQ(caps, check.kept) << std::hex << check.asked;
  }

  EXPECT_EQ(seeking.IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(seeking.IsFormatSupported(&TIME_FORMAT_FRAME), S_FALSE);
  EXPECT_EQ(seeking.IsUsingTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(seeking.IsUsingTimeFormat(&TIME_FORMAT_FRAME), S_FALSE);
  EXPECT_EQ(seeking.SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(seeking.SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
  GUID format = GUID_NULL;
  EXPECT_EQ(seeking.GetTimeFormat(&format), S_OK);
  EXPECT_TRUE(format == TIME_FORMAT_MEDIA_TIME);
  format = GUID_NULL;
  EXPECT_EQ(seeking.QueryPreferredFormat(&format), S_OK);
  EXPECT_TRUE(format == TIME_FORMAT_MEDIA_TIME);

  LONGLONG converted = 0;
  EXPECT_EQ(seeking.ConvertTimeFormat(&converted, nullptr, 1234, &TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(converted, 1234);
  EXPECT_EQ(seeking.ConvertTimeFormat(&converted, &TIME_FORMAT_FRAME, 1234, nullptr), E_INVALIDARG);
  EXPECT_EQ(seeking.ConvertTimeFormat(&converted, nullptr, 1234, &TIME_FORMAT_NONE), E_INVALIDARG);
}

TEST(SourceSeekingTest, OutPointersThatAreNullAreRefused) {
  SeekingProbe seeking(1000);
  EXPECT_EQ(seeking.GetCapabilities(nullptr), E_POINTER);
  EXPECT_EQ(seeking.CheckCapabilities(nullptr), E_POINTER);
  EXPECT_EQ(seeking.IsFormatSupported(nullptr), E_POINTER);
  EXPECT_EQ(seeking.QueryPreferredFormat(nullptr), E_POINTER);
  EXPECT_EQ(seeking.GetTimeFormat(nullptr), E_POINTER);
  EXPECT_EQ(seeking.IsUsingTimeFormat(nullptr), E_POINTER);
  EXPECT_EQ(seeking.SetTimeFormat(nullptr), E_POINTER);
  EXPECT_EQ(seeking.GetDuration(nullptr), E_POINTER);
  EXPECT_EQ(seeking.GetStopPosition(nullptr), E_POINTER);
  EXPECT_EQ(seeking.GetCurrentPosition(nullptr), E_POINTER);
  EXPECT_EQ(seeking.ConvertTimeFormat(nullptr, nullptr, 0, nullptr), E_POINTER);
  EXPECT_EQ(seeking.GetRate(nullptr), E_POINTER);
  EXPECT_EQ(seeking.GetPreroll(nullptr), E_POINTER);
  // GetPositions and GetAvailable fill what they are given.
  EXPECT_EQ(seeking.GetPositions(nullptr, nullptr), S_OK);
  EXPECT_EQ(seeking.GetAvailable(nullptr, nullptr), S_OK);
}

TEST(SourceSeekingTest, SetPositionsReachesTheHookOfWhatMovesWithTheSegmentInRange) {
  constexpr DWORD kAbs = AM_SEEKING_AbsolutePositioning;
  constexpr DWORD kRel = AM_SEEKING_RelativePositioning;
  constexpr DWORD kInc = AM_SEEKING_IncrementalPositioning;
  constexpr DWORD kNone = AM_SEEKING_NoPositioning;
  constexpr DWORD kRet = AM_SEEKING_ReturnTime;
  const struct {
    const char* name;
    REFERENCE_TIME duration;  // 0: unknown length
    CSourceSeeking::Segment before;
    std::optional<LONGLONG> current;  // nullopt: a null pointer
    DWORD currentFlags;
    std::optional<LONGLONG> stop;
    DWORD stopFlags;
    HRESULT expected;
    Hook hook;
    REFERENCE_TIME start, end;               // the segment afterwards
    LONGLONG returnedCurrent, returnedStop;  // what the pointers hold afterwards
  } kCases[] = {
      {"both absolute", 1000, {0, 1000}, 300, kAbs, 600, kAbs, S_OK, Hook::Start, 300, 600, 300, 600},
      {"current relative to the old start",
       1000,
       {300, 600},
       100,
       kRel,
       0,
       kNone,
       S_OK,
       Hook::Start,
       400,
       600,
       100,
       0},
      {"stop relative to the old stop",
       1000,
       {300, 600},
       0,
       kNone,
       -100,
       kRel,
       S_OK,
       Hook::Stop,
       300,
       500,
       0,
       -100},
      {"stop incremental from the new start",
       1000,
       {300, 600},
       200,
       kAbs,
       150,
       kInc,
       S_OK,
       Hook::Start,
       200,
       350,
       200,
       150},
      {"stop alone keeps the start",
       1000,
       {300, 600},
       0,
       kNone,
       800,
       kAbs,
       S_OK,
       Hook::Stop,
       300,
       800,
       0,
       800},
      {"clamped into the stream",
       1000,
       {300, 600},
       -5,
       kAbs | kRet,
       5000,
       kAbs | kRet,
       S_OK,
       Hook::Start,
       0,
       1000,
       0,
       1000},
      {"returned times without a move",
       1000,
       {300, 600},
       7,
       kNone | kRet,
       9,
       kNone | kRet,
       S_OK,
       Hook::None,
       300,
       600,
       300,
       600},
      {"nothing moves", 1000, {300, 600}, 7, kNone, 9, kNone, S_OK, Hook::None, 300, 600, 7, 9},
      {"a moving current without a pointer",
       1000,
       {300, 600},
       std::nullopt,
       kAbs,
       9,
       kAbs,
       E_POINTER,
       Hook::None,
       300,
       600,
       0,
       9},
      {"a moving stop without a pointer",
       1000,
       {300, 600},
       7,
       kAbs,
       std::nullopt,
       kAbs,
       E_POINTER,
       Hook::None,
       300,
       600,
       7,
       0},
      {"a still stop needs no pointer",
       1000,
       {300, 600},
       7,
       kAbs,
       std::nullopt,
       kNone,
       S_OK,
       Hook::Start,
       7,
       600,
       7,
       0},
      {"unknown length: no end to clamp to",
       0,
       {0, kMax},
       0,
       kNone,
       5000,
       kAbs,
       S_OK,
       Hook::Stop,
       0,
       5000,
       0,
       5000},
      {"an open end moved further saturates",
       0,
       {0, kMax},
       0,
       kNone,
       10,
       kRel | kRet,
       S_OK,
       Hook::Stop,
       0,
       kMax,
       0,
       kMax},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SeekingProbe seeking(c.duration);
    seeking.Commit(c.before);
    LONGLONG current = c.current.value_or(0), stop = c.stop.value_or(0);
    EXPECT_EQ(seeking.SetPositions(c.current ? &current : nullptr, c.currentFlags, c.stop ? &stop : nullptr,
                                   c.stopFlags),
              c.expected);
    EXPECT_EQ(seeking.hook, c.hook);
    LONGLONG start = -1, end = -1;
    EXPECT_EQ(seeking.GetPositions(&start, &end), S_OK);
    EXPECT_EQ(start, c.start);  // the current position follows a new start
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(seeking.Current().start, c.start);
    EXPECT_EQ(current, c.returnedCurrent);
    EXPECT_EQ(stop, c.returnedStop);
  }
}

TEST(SourceSeekingTest, AChangeAHookRefusesHoldsNothingAndTheRefusalComesBack) {
  for (bool rate : {false, true}) {
    SCOPED_TRACE(rate ? "rate" : "positions");
    SeekingProbe seeking(1000);
    seeking.Commit({300, 600, 1.0});
    seeking.refusal = VFW_E_WRONG_STATE;
    LONGLONG current = 5000;  // past the end: a returned time would be the end
    EXPECT_EQ(rate ? seeking.SetRate(2.0)
                   : seeking.SetPositions(&current, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime,
                                          nullptr, AM_SEEKING_NoPositioning),
              VFW_E_WRONG_STATE);
    EXPECT_EQ(current, 5000);  // no time returned for a refused move
    const CSourceSeeking::Segment held = seeking.Current();
    EXPECT_EQ(held.start, 300);
    EXPECT_EQ(held.stop, 600);
    EXPECT_EQ(held.rate, 1.0);
  }
}

TEST(SourceSeekingTest, RatesAreForwardOnlyAndGoThroughTheirHook) {
  SeekingProbe seeking(1000);
  for (double refused : {0.0, -1.0}) {
    EXPECT_EQ(seeking.SetRate(refused), E_INVALIDARG) << refused;
    EXPECT_EQ(seeking.hook, Hook::None);
  }
  EXPECT_EQ(seeking.SetRate(2.5), S_OK);
  EXPECT_EQ(seeking.hook, Hook::Rate);
  EXPECT_EQ(seeking.asked.rate, 2.5);
  double rate = 0;
  EXPECT_EQ(seeking.GetRate(&rate), S_OK);
  EXPECT_EQ(rate, 2.5);
}

TEST(SourceSeekingTest, TheCurrentPositionIsWhereTheSourceSaysItIs) {
  SeekingProbe seeking(1000);
  seeking.Commit({200, 900, 1.0});
  seeking.Report(450);
  LONGLONG current = 0, stop = 0, earliest = -1, latest = -1, duration = 0, preroll = -1;
  EXPECT_EQ(seeking.GetCurrentPosition(&current), S_OK);
  EXPECT_EQ(current, 450);
  EXPECT_EQ(seeking.GetStopPosition(&stop), S_OK);
  EXPECT_EQ(stop, 900);
  EXPECT_EQ(seeking.GetAvailable(&earliest, &latest), S_OK);
  EXPECT_EQ(earliest, 0);
  EXPECT_EQ(latest, 1000);
  EXPECT_EQ(seeking.GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 1000);
  EXPECT_EQ(seeking.GetPreroll(&preroll), S_OK);
  EXPECT_EQ(preroll, 0);
  // A new stop alone leaves the position where the stream is.
  LONGLONG newStop = 700;
  EXPECT_EQ(seeking.SetPositions(nullptr, AM_SEEKING_NoPositioning, &newStop, AM_SEEKING_AbsolutePositioning),
            S_OK);
  EXPECT_EQ(seeking.GetCurrentPosition(&current), S_OK);
  EXPECT_EQ(current, 450);
}

}  // namespace
