// memory_probe_test.cpp: IsBadReadPtr on readable, unmapped and inaccessible memory.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/win32.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// A run of readable pages whose single pages can be taken away or locked.
class PageRun {
 public:
  explicit PageRun(size_t pages) : m_pageSize(SystemPageSize()), m_size(pages * m_pageSize) {
#ifdef _WIN32
    m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, m_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    void* mapped = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_base = mapped == MAP_FAILED ? nullptr : static_cast<BYTE*>(mapped);
#endif
  }

  ~PageRun() {
    if (m_base == nullptr) return;
#ifdef _WIN32
    // MEM_RELEASE requires size 0 and the base address from VirtualAlloc, and frees the whole
    // reservation, decommitted pages included.
    VirtualFree(m_base, 0, MEM_RELEASE);
#else
    munmap(m_base, m_size);
#endif
  }

  bool valid() const {
    return m_base != nullptr;
  }
  BYTE* page(size_t index) const {
    return m_base + index * m_pageSize;
  }
  size_t pageSize() const {
    return m_pageSize;
  }

  // On Windows the page is only decommitted: its addresses stay reserved, so the destructor can
  // still release the run as a whole. The assertion needs a function returning void and leaves
  // only this one when it fails.
  void unmap(size_t index) {
#ifdef _WIN32
    ASSERT_TRUE(VirtualFree(page(index), m_pageSize, MEM_DECOMMIT));
#else
    ASSERT_EQ(munmap(page(index), m_pageSize), 0);
#endif
  }

  void lock(size_t index) {
#ifdef _WIN32
    DWORD previous;
    ASSERT_TRUE(VirtualProtect(page(index), m_pageSize, PAGE_NOACCESS, &previous));
#else
    ASSERT_EQ(mprotect(page(index), m_pageSize, PROT_NONE), 0);
#endif
  }

 private:
  static size_t SystemPageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
  }

  // Must stay declared before m_size: members are initialised in declaration order, and m_size is
  // computed from this one.
  size_t m_pageSize;
  size_t m_size;
  BYTE* m_base = nullptr;
};

TEST(IsBadReadPtr, ReadableMemoryIsGood) {
  std::vector<BYTE> heap(100000, 1);
  int onStack = 0;
  EXPECT_FALSE(IsBadReadPtr(heap.data(), heap.size()));
  // Starts one byte off the vector's beginning, so neither end of the range needs to be aligned.
  EXPECT_FALSE(IsBadReadPtr(heap.data() + 1, heap.size() - 1));
  EXPECT_FALSE(IsBadReadPtr(&onStack, sizeof(onStack)));
  // Eight bytes are the seven letters and the NUL.
  EXPECT_FALSE(IsBadReadPtr("literal", 8));
}

TEST(IsBadReadPtr, NullIsBadUnlessTheRangeIsEmpty) {
  EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
  EXPECT_TRUE(IsBadReadPtr(nullptr, 4096));
  EXPECT_FALSE(IsBadReadPtr(nullptr, 0));
}

TEST(IsBadReadPtr, RangeWrappingAroundTheAddressSpaceIsBad) {
  // Sixteen bytes below the top of the address space: with 64-bit pointers 0xFFFFFFFFFFFFFFF0, so
  // adding 32 wraps to 0x10, and an end computed without an overflow check would lie below the
  // start.
  const void* nearTop = reinterpret_cast<const void*>(~static_cast<UINT_PTR>(0) - 15);
  EXPECT_TRUE(IsBadReadPtr(nearTop, 32));
}

// Three pages, the middle one unreadable: every page of a range must be tried, not only its ends.
struct HoleCase {
  const char* name;
  bool unmapped;  // otherwise locked (no access)
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HoleCase& c, std::ostream* out) {
  *out << c.name;
}

class HoleTest : public ::testing::TestWithParam<HoleCase> {};

TEST_P(HoleTest, RangeTouchingTheHoleIsBad) {
  PageRun run(3);
  ASSERT_TRUE(run.valid());
  if (GetParam().unmapped) {
    run.unmap(1);
  } else {
    run.lock(1);
  }
  const size_t page = run.pageSize();
  EXPECT_FALSE(IsBadReadPtr(run.page(0), page)) << "the first page alone";
  EXPECT_FALSE(IsBadReadPtr(run.page(2), page)) << "the last page alone";
  EXPECT_TRUE(IsBadReadPtr(run.page(1), 1)) << "one byte of the hole";
  EXPECT_TRUE(IsBadReadPtr(run.page(0), page + 1)) << "one byte into the hole";
  // Two bytes: the last of page 0 and the first of page 1.
  EXPECT_TRUE(IsBadReadPtr(run.page(1) - 1, 2)) << "straddling into the hole";
  // With 4096-byte pages this is 12286 bytes from offset 1 to offset 12286. Both ends lie in
  // readable pages, so only a probe that tries the middle page can answer correctly.
  EXPECT_TRUE(IsBadReadPtr(run.page(0) + 1, 3 * page - 2)) << "across the hole, both ends readable";
}

INSTANTIATE_TEST_SUITE_P(Pages, HoleTest,
                         ::testing::Values(HoleCase{"Unmapped", true}, HoleCase{"NoAccess", false}),
                         [](const ::testing::TestParamInfo<HoleCase>& info) {
                           return std::string(info.param.name);
                         });

// The address and page size are copied out because the run is destroyed at the end of the inner
// block; afterwards the address is only probed.
TEST(IsBadReadPtr, FreedPageIsBad) {
  BYTE* freed;
  size_t page;
  {
    PageRun run(1);
    ASSERT_TRUE(run.valid());
    freed = run.page(0);
    page = run.pageSize();
    EXPECT_FALSE(IsBadReadPtr(freed, page));
  }
  EXPECT_TRUE(IsBadReadPtr(freed, page));
}

}  // namespace
