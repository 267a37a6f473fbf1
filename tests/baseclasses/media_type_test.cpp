// media_type_test.cpp: CMediaType's ownership of its format block and the media type helpers.
#include "baseclasses/media_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A media type with a recognisable format block of `size` bytes.
CMediaType VideoType(ULONG size, BYTE fill) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_YUY2);
  mt.SetFormatType(&FORMAT_VideoInfo);
  std::vector<BYTE> block(size, fill);
  // SetFormat has to copy the bytes: the vector dies on return, while the tests go on reading the
  // block.
  EXPECT_TRUE(mt.SetFormat(block.data(), size));
  return mt;
}

// Counts references, to see that copies of a type hold its pUnk and frees let it go.
class CountingUnknown final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_cRef); }
  // The count is only lowered and nothing is deleted, because the object lives on the test's stack
  // and m_cRef is read after the last media type lets go.
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--m_cRef); }
  // Starts at 1 for the test itself, so the count is one more than the number of media types
  // holding the object.
  LONG m_cRef = 1;
};

TEST(CMediaTypeTest, StartsAsAFreshType) {
  CMediaType mt;
  EXPECT_FALSE(mt.IsValid());
  // A fresh type counts as fixed-size with samples of 1 byte, although it is not yet valid.
  EXPECT_TRUE(mt.IsFixedSize());
  EXPECT_EQ(1u, mt.GetSampleSize());
  EXPECT_EQ(nullptr, mt.Format());
  EXPECT_EQ(0u, mt.FormatLength());
  EXPECT_TRUE(mt.IsPartiallySpecified());
}

TEST(CMediaTypeTest, CopiesOwnTheirFormatBlock) {
  CMediaType original = VideoType(88, 0x5a);
  CMediaType copied(original);
  CMediaType assigned;
  assigned = original;

  for (CMediaType* copy : {&copied, &assigned}) {
    ASSERT_EQ(88u, copy->FormatLength());
    EXPECT_NE(original.Format(), copy->Format());
    EXPECT_EQ(0, std::memcmp(original.Format(), copy->Format(), 88));
    // Equality goes by the contents of the blocks, since their addresses were just seen to differ.
    // Changing one byte of the copy below is enough to end it.
    EXPECT_TRUE(*copy == original);
  }
  copied.Format()[0] = 0x00;
  EXPECT_EQ(0x5a, original.Format()[0]);
  EXPECT_TRUE(copied != original);
}

TEST(CMediaTypeTest, SelfAssignmentKeepsTheBlock) {
  CMediaType mt = VideoType(88, 0x33);
  // The reference brings operator= a source that is its own target. Freeing the old block before
  // copying would lose the bytes being copied.
  CMediaType& same = mt;
  mt = same;
  ASSERT_NE(nullptr, mt.Format());
  EXPECT_EQ(0x33, mt.Format()[87]);

  // A raw record that shares this type's block, as a shallow copy of it does.
  AM_MEDIA_TYPE shallow = mt;
  mt = shallow;
  ASSERT_EQ(88u, mt.FormatLength());
  EXPECT_EQ(0x33, mt.Format()[0]);
  // Only the addresses are compared, as the old block may already be freed. They are sure to
  // differ only when the new block is allocated while the old one still exists.
  EXPECT_NE(shallow.pbFormat, mt.Format());
}

TEST(CMediaTypeTest, MovingHandsOverTheBlock) {
  CMediaType source = VideoType(16, 0x11);
  BYTE* block = source.Format();
  CMediaType moved(std::move(source));
  EXPECT_EQ(block, moved.Format());
  EXPECT_EQ(nullptr, source.Format());  // NOLINT: the moved-from type is empty and usable
  EXPECT_FALSE(source.IsValid());

  CMediaType target = VideoType(8, 0x22);
  // The target already has a block of 8 bytes. It ends up with the 16-byte block that has now
  // passed through two moves without being copied.
  target = std::move(moved);
  EXPECT_EQ(block, target.Format());
  EXPECT_EQ(16u, target.FormatLength());
}

TEST(CMediaTypeTest, FormatBufferResizing) {
  CMediaType mt = VideoType(4, 0x77);
  // Growing from 4 to 12 bytes keeps the first 4; what the 8 new bytes hold is left unchecked.
  BYTE* grown = mt.ReallocFormatBuffer(12);
  ASSERT_NE(nullptr, grown);
  EXPECT_EQ(12u, mt.FormatLength());
  EXPECT_EQ(0, std::memcmp(grown, "\x77\x77\x77\x77", 4));

  ASSERT_NE(nullptr, mt.AllocFormatBuffer(6));
  EXPECT_EQ(6u, mt.FormatLength());
  mt.ResetFormatBuffer();
  EXPECT_EQ(nullptr, mt.Format());
  EXPECT_EQ(0u, mt.FormatLength());
  // Dropping the block leaves the format type in place, so a type can name a format and have no
  // block.
  EXPECT_TRUE(IsEqualGUID(FORMAT_VideoInfo, *mt.FormatType()));
}

TEST(CMediaTypeTest, SampleSizeZeroMeansVariable) {
  CMediaType mt;
  mt.SetSampleSize(614400);
  EXPECT_TRUE(mt.IsFixedSize());
  EXPECT_EQ(614400u, mt.GetSampleSize());
  // The size and the fixed-size property move together: 0 turns the property off, and the nonzero
  // size above had it on.
  mt.SetSampleSize(0);
  EXPECT_FALSE(mt.IsFixedSize());
  EXPECT_EQ(0u, mt.GetSampleSize());
}

TEST(MediaTypeHelpersTest, CopiesHoldTheTypeUnknown) {
  CountingUnknown unk;
  CMediaType mt = VideoType(8, 0x01);
  // Assigning the field adds no reference by itself, so one has to be added by hand to balance the
  // release in FreeMediaType. The count is then 2.
  mt.pUnk = &unk;
  unk.AddRef();  // the reference mt owns
  {
    CMediaType copy(mt);
    // One each for the test, mt and copy; the record from CreateMediaType makes it 4.
    EXPECT_EQ(3, unk.m_cRef);
    AM_MEDIA_TYPE* created = CreateMediaType(&mt);
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(4, unk.m_cRef);
    DeleteMediaType(created);
    EXPECT_EQ(3, unk.m_cRef);
  }
  EXPECT_EQ(2, unk.m_cRef);
  // This empties mt but does not delete it. The pointers must end up null, because mt's destructor
  // still runs at the end of the test and would otherwise release and free them again.
  FreeMediaType(mt);
  EXPECT_EQ(1, unk.m_cRef);
  EXPECT_EQ(nullptr, mt.pUnk);
  EXPECT_EQ(nullptr, mt.Format());
}

TEST(MediaTypeHelpersTest, CopyMediaTypeMakesAnIndependentRecord) {
  CMediaType source = VideoType(88, 0x42);
  // Left uninitialized, so CopyMediaType must overwrite the fields without first trying to free
  // what they hold.
  AM_MEDIA_TYPE target;
  ASSERT_EQ(S_OK, CopyMediaType(&target, &source));
  EXPECT_NE(source.pbFormat, target.pbFormat);
  EXPECT_EQ(88u, target.cbFormat);
  EXPECT_EQ(0x42, target.pbFormat[10]);
  EXPECT_TRUE(IsEqualGUID(MEDIASUBTYPE_YUY2, target.subtype));
  // A plain struct has no destructor to free the block. The record is on the stack, so
  // FreeMediaType is the call here, not DeleteMediaType.
  FreeMediaType(target);

  EXPECT_EQ(nullptr, CreateMediaType(nullptr));
  DeleteMediaType(nullptr);  // allowed, as for any freeing function
}

struct PartialCase {
  const char* name;
  // In this field and the next two, GUID_NULL leaves that part open and it matches anything.
  const GUID* major;
  const GUID* sub;
  const GUID* format;
  ULONG formatBytes;  // 0: no block; else a block of that many 0x42 bytes
  bool matches;
};

class MatchesPartialTest : public ::testing::TestWithParam<PartialCase> {};

TEST_P(MatchesPartialTest, ComparesOnlyWhatThePartialTypeGives) {
  const PartialCase& c = GetParam();
  const CMediaType full = VideoType(88, 0x42);
  CMediaType partial;
  partial.SetType(c.major);
  partial.SetSubtype(c.sub);
  partial.SetFormatType(c.format);
  if (c.formatBytes != 0) {
    std::vector<BYTE> block(c.formatBytes, 0x42);
    partial.SetFormat(block.data(), c.formatBytes);
  }
  EXPECT_EQ(c.matches, static_cast<bool>(full.MatchesPartial(&partial)));
}

// The full type is video, YUY2 and FORMAT_VideoInfo with 88 bytes of 0x42. FormatTypeOnly matches
// without a block, but ShorterBlock fails although its 40 bytes equal the start of the full block:
// once a block is given, its length counts too.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchesPartialTest,
    ::testing::Values(
        PartialCase{"Empty", &GUID_NULL, &GUID_NULL, &GUID_NULL, 0, true},
        PartialCase{"Major", &MEDIATYPE_Video, &GUID_NULL, &GUID_NULL, 0, true},
        PartialCase{"OtherSubtype", &MEDIATYPE_Video, &MEDIASUBTYPE_RGB24, &GUID_NULL, 0, false},
        PartialCase{"FormatTypeOnly", &GUID_NULL, &GUID_NULL, &FORMAT_VideoInfo, 0, true},
        PartialCase{"OtherFormatType", &GUID_NULL, &GUID_NULL, &FORMAT_VideoInfo2, 0, false},
        PartialCase{"SameBlock", &MEDIATYPE_Video, &MEDIASUBTYPE_YUY2, &FORMAT_VideoInfo, 88, true},
        PartialCase{"ShorterBlock", &MEDIATYPE_Video, &MEDIASUBTYPE_YUY2, &FORMAT_VideoInfo, 40, false}),
    [](const ::testing::TestParamInfo<PartialCase>& info) { return std::string(info.param.name); });

}  // namespace
