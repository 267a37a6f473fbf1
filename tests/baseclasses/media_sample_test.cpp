// media_sample_test.cpp: every IMediaSample property of CMediaSample, and their reset when the
// sample goes back to its allocator.
#include "baseclasses/media_sample.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "baseclasses/media_type.h"
#include "baseclasses/mem_allocator.h"
#include "platform/com_ptr.h"

namespace {

// Exercises CMediaSample first as a fixture member over a 64-byte array, then as a buffer handed
// out by an allocator. The fixture tests call a setter and read the value back through its getter,
// including the codes for absent values and refused input. GetProperties and SetProperties work on
// the same state as the single calls, so a value written through one is read through the other.
// The reuse test dirties a sample, releases it and expects the next GetBuffer to return the same
// object with its defaults back.
class CMediaSampleTest : public ::testing::Test {
 protected:
  // Declared ahead of m_sample because members are built in declaration order: the array exists
  // when its address goes to the constructor, and it outlives the sample at teardown.
  BYTE m_bytes[64] = {};
  CMediaSample m_sample{TEXT("sample"), nullptr, nullptr, m_bytes, sizeof(m_bytes)};
};

TEST_F(CMediaSampleTest, PointerAndSizes) {
  BYTE* data = nullptr;
  ASSERT_EQ(S_OK, m_sample.GetPointer(&data));
  EXPECT_EQ(m_bytes, data);
  EXPECT_EQ(64, m_sample.GetSize());
  // Before any SetActualDataLength the data length is the whole buffer, not zero.
  EXPECT_EQ(64, m_sample.GetActualDataLength());
  EXPECT_EQ(E_POINTER, m_sample.GetPointer(nullptr));

  EXPECT_EQ(S_OK, m_sample.SetActualDataLength(0));
  EXPECT_EQ(S_OK, m_sample.SetActualDataLength(64));
  // Lengths from 0 to 64 inclusive are accepted. 65 is one past the buffer, and a negative length
  // gets the same code; both refusals leave the 64 set just before.
  EXPECT_EQ(VFW_E_BUFFER_OVERFLOW, m_sample.SetActualDataLength(65));
  EXPECT_EQ(VFW_E_BUFFER_OVERFLOW, m_sample.SetActualDataLength(-1));
  EXPECT_EQ(64, m_sample.GetActualDataLength());
}

// One flag as a pair of member function pointers, so that a single test body can drive all three.
struct FlagCase {
  const char* name;
  HRESULT (CMediaSample::*set)(BOOL);
  HRESULT (CMediaSample::*get)();
};

class CMediaSampleFlagTest : public CMediaSampleTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(CMediaSampleFlagTest, SetsAndClearsOnlyItsOwnFlag) {
  const FlagCase& flag = GetParam();
  // The getters answer through the HRESULT: S_FALSE means no and is also a success code, so
  // SUCCEEDED could not tell the two answers apart.
  EXPECT_EQ(S_FALSE, (m_sample.*flag.get)());
  EXPECT_EQ(S_OK, (m_sample.*flag.set)(TRUE));
  EXPECT_EQ(S_OK, (m_sample.*flag.get)());
  // The other flags stay down.
  int raised = (m_sample.IsSyncPoint() == S_OK) + (m_sample.IsPreroll() == S_OK) +
               (m_sample.IsDiscontinuity() == S_OK);
  // Each comparison adds 1 or 0. The flag under test has already read S_OK, so a sum of 1 leaves
  // nothing for the other two.
  EXPECT_EQ(1, raised);
  EXPECT_EQ(S_OK, (m_sample.*flag.set)(FALSE));
  EXPECT_EQ(S_FALSE, (m_sample.*flag.get)());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CMediaSampleFlagTest,
    ::testing::Values(FlagCase{"SyncPoint", &CMediaSample::SetSyncPoint, &CMediaSample::IsSyncPoint},
                      FlagCase{"Preroll", &CMediaSample::SetPreroll, &CMediaSample::IsPreroll},
                      FlagCase{"Discontinuity", &CMediaSample::SetDiscontinuity,
                               &CMediaSample::IsDiscontinuity}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST_F(CMediaSampleTest, TimeStamps) {
  REFERENCE_TIME start = -1;
  REFERENCE_TIME stop = -1;
  EXPECT_EQ(VFW_E_SAMPLE_TIME_NOT_SET, m_sample.GetTime(&start, &stop));

  REFERENCE_TIME t0 = 1000;
  REFERENCE_TIME t1 = 2000;
  ASSERT_EQ(S_OK, m_sample.SetTime(&t0, &t1));
  ASSERT_EQ(S_OK, m_sample.GetTime(&start, &stop));
  EXPECT_EQ(1000, start);
  EXPECT_EQ(2000, stop);

  // A start alone reads back with the stop one unit after it.
  ASSERT_EQ(S_OK, m_sample.SetTime(&t1, nullptr));
  // This is a success code other than S_OK: the start is valid, but a caller that compares with
  // S_OK alone would take it for a failure.
  EXPECT_EQ(VFW_S_NO_STOP_TIME, m_sample.GetTime(&start, &stop));
  EXPECT_EQ(2000, start);
  // The stop of 2000 from the earlier SetTime is gone; this one is the new start, 2000 + 1.
  EXPECT_EQ(2001, stop);
  // At the top of the range the added unit has no room, so the stop lands below the start. This is
  // the one start for which stop > start does not hold.
  REFERENCE_TIME latest = INT64_MAX;
  ASSERT_EQ(S_OK, m_sample.SetTime(&latest, nullptr));
  EXPECT_EQ(VFW_S_NO_STOP_TIME, m_sample.GetTime(&start, &stop));
  EXPECT_EQ(INT64_MIN, stop) << "wraps, without signed overflow";

  ASSERT_EQ(S_OK, m_sample.SetTime(nullptr, nullptr));
  EXPECT_EQ(VFW_E_SAMPLE_TIME_NOT_SET, m_sample.GetTime(&start, &stop));
}

TEST_F(CMediaSampleTest, MediaTimes) {
  LONGLONG start = 0;
  LONGLONG stop = 0;
  EXPECT_EQ(VFW_E_MEDIA_TIME_NOT_SET, m_sample.GetMediaTime(&start, &stop));
  LONGLONG m0 = 30;
  LONGLONG m1 = 31;
  // Unlike SetTime, which takes a start alone, SetMediaTime refuses a start without an end.
  EXPECT_EQ(E_POINTER, m_sample.SetMediaTime(&m0, nullptr));
  ASSERT_EQ(S_OK, m_sample.SetMediaTime(&m0, &m1));
  ASSERT_EQ(S_OK, m_sample.GetMediaTime(&start, &stop));
  EXPECT_EQ(30, start);
  EXPECT_EQ(31, stop);
  // Media times are their own: clearing the time stamps leaves them.
  m_sample.SetTime(nullptr, nullptr);
  EXPECT_EQ(S_OK, m_sample.GetMediaTime(&start, &stop));
  ASSERT_EQ(S_OK, m_sample.SetMediaTime(nullptr, nullptr));
  EXPECT_EQ(VFW_E_MEDIA_TIME_NOT_SET, m_sample.GetMediaTime(&start, &stop));
}

TEST_F(CMediaSampleTest, AttachedMediaTypeIsACopyEachWay) {
  // A non-null starting value shows that GetMediaType itself writes null when no type is attached.
  AM_MEDIA_TYPE* got = reinterpret_cast<AM_MEDIA_TYPE*>(0x1);
  EXPECT_EQ(S_FALSE, m_sample.GetMediaType(&got));
  EXPECT_EQ(nullptr, got);

  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_UYVY);
  BYTE block[88] = {7};
  mt.SetFormat(block, sizeof(block));
  ASSERT_EQ(S_OK, m_sample.SetMediaType(&mt));
  mt.Format()[0] = 9;  // the sample keeps its own copy

  ASSERT_EQ(S_OK, m_sample.GetMediaType(&got));
  ASSERT_NE(nullptr, got);
  EXPECT_TRUE(IsEqualGUID(MEDIASUBTYPE_UYVY, got->subtype));
  ASSERT_EQ(88u, got->cbFormat);
  EXPECT_EQ(7, got->pbFormat[0]);
  // The caller owns the record it got from GetMediaType and frees it, block included.
  DeleteMediaType(got);

  AM_SAMPLE2_PROPERTIES props = {};
  ASSERT_EQ(S_OK, m_sample.GetProperties(sizeof(props), reinterpret_cast<BYTE*>(&props)));
  // An attached type also shows in the property record, as a flag bit together with a pointer.
  // Detaching it with a null SetMediaType clears the bit again.
  EXPECT_TRUE(props.dwSampleFlags & AM_SAMPLE_TYPECHANGED);
  ASSERT_NE(nullptr, props.pMediaType);

  ASSERT_EQ(S_OK, m_sample.SetMediaType(nullptr));
  EXPECT_EQ(S_FALSE, m_sample.GetMediaType(&got));
  ASSERT_EQ(S_OK, m_sample.GetProperties(sizeof(props), reinterpret_cast<BYTE*>(&props)));
  EXPECT_FALSE(props.dwSampleFlags & AM_SAMPLE_TYPECHANGED);
}

TEST_F(CMediaSampleTest, PropertiesRoundTripAndRefuseForeignBuffers) {
  AM_SAMPLE2_PROPERTIES props = {};
  props.cbData = sizeof(props);
  // The first two bits declare tStart and tStop to be in use; the third is the one IsSyncPoint
  // reads back.
  props.dwSampleFlags = AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID | AM_SAMPLE_SPLICEPOINT;
  props.lActual = 10;
  props.tStart = 5;
  props.tStop = 6;
  props.pbBuffer = m_bytes;
  props.cbBuffer = sizeof(m_bytes);
  ASSERT_EQ(S_OK, m_sample.SetProperties(sizeof(props), reinterpret_cast<const BYTE*>(&props)));
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  EXPECT_EQ(S_OK, m_sample.GetTime(&start, &stop));
  EXPECT_EQ(6, stop);
  EXPECT_EQ(S_OK, m_sample.IsSyncPoint());
  EXPECT_EQ(10, m_sample.GetActualDataLength());

  // Nothing changes when any part is refused.
  AM_SAMPLE2_PROPERTIES bad = props;
  // A start of 99 is acceptable by itself, but it travels with a length one past the buffer. If
  // SetProperties stored fields while still checking others, the 99 would survive the refusal; the
  // final read of 5 rules that out.
  bad.tStart = 99;
  bad.lActual = 65;
  EXPECT_EQ(VFW_E_BUFFER_OVERFLOW, m_sample.SetProperties(sizeof(bad), reinterpret_cast<const BYTE*>(&bad)));
  // With the length valid again, the foreign buffer address is the only reason left to refuse.
  bad.lActual = 1;
  BYTE other[4];
  bad.pbBuffer = other;
  EXPECT_EQ(E_INVALIDARG, m_sample.SetProperties(sizeof(bad), reinterpret_cast<const BYTE*>(&bad)));
  m_sample.GetTime(&start, &stop);
  EXPECT_EQ(5, start);
  EXPECT_EQ(10, m_sample.GetActualDataLength());
}

TEST(CMediaSampleReuseTest, ComesBackFromTheAllocatorBlank) {
  ComPtr<IMemAllocator> allocator;
  ASSERT_EQ(S_OK, CreateMemoryAllocator(allocator.Out()));
  // With a single buffer of 32 bytes, the second GetBuffer has no other sample to return.
  ALLOCATOR_PROPERTIES request = {1, 32, 1, 0};
  ALLOCATOR_PROPERTIES actual = {};
  ASSERT_EQ(S_OK, allocator->SetProperties(&request, &actual));
  ASSERT_EQ(S_OK, allocator->Commit());

  IMediaSample* sample = nullptr;
  ASSERT_EQ(S_OK, allocator->GetBuffer(&sample, nullptr, nullptr, 0));
  REFERENCE_TIME t0 = 1;
  REFERENCE_TIME t1 = 2;
  sample->SetTime(&t0, &t1);
  sample->SetMediaTime(&t0, &t1);
  sample->SetSyncPoint(TRUE);
  sample->SetPreroll(TRUE);
  sample->SetDiscontinuity(TRUE);
  sample->SetActualDataLength(3);
  CMediaType mt(&MEDIATYPE_Video);
  sample->SetMediaType(&mt);
  // Kept for comparing addresses only; the reference behind it ends with the Release.
  IMediaSample* first = sample;
  // The sole reference goes here, which returns the buffer. Without it the next GetBuffer, called
  // with flags 0, would wait forever.
  sample->Release();

  ASSERT_EQ(S_OK, allocator->GetBuffer(&sample, nullptr, nullptr, 0));
  EXPECT_EQ(first, sample);  // the one buffer again
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  LONGLONG mstart = 0;
  LONGLONG mstop = 0;
  AM_MEDIA_TYPE* type = nullptr;
  EXPECT_EQ(VFW_E_SAMPLE_TIME_NOT_SET, sample->GetTime(&start, &stop));
  EXPECT_EQ(VFW_E_MEDIA_TIME_NOT_SET, sample->GetMediaTime(&mstart, &mstop));
  EXPECT_EQ(S_FALSE, sample->IsSyncPoint());
  EXPECT_EQ(S_FALSE, sample->IsPreroll());
  EXPECT_EQ(S_FALSE, sample->IsDiscontinuity());
  EXPECT_EQ(S_FALSE, sample->GetMediaType(&type));
  // The reset length is the full 32 bytes, neither the 3 set before the release nor 0.
  EXPECT_EQ(32, sample->GetActualDataLength());
  sample->Release();
  allocator->Decommit();
}

}  // namespace
