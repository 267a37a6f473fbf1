// mem_allocator_test.cpp: CMemAllocator's properties, commit protocol, free list and the blocking
// GetBuffer that a release or a decommit on another thread ends.
#include "baseclasses/mem_allocator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "platform/com_ptr.h"

namespace {

using namespace std::chrono_literals;

// Takes an allocator through its cycle of SetProperties, Commit, GetBuffer, Release of the sample
// and Decommit, and checks what each state allows. A new allocator is created for each test, and
// the small helpers shorten the setup and the calls for a buffer. The threaded tests block
// GetBuffer on worker threads and end the wait from the test's own thread, or let workers compete
// for buffers. Samples are held as raw pointers and released by hand; a missed Release keeps a
// buffer out and can leave a later GetBuffer waiting.
class CMemAllocatorTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so the tests use m_allocator
  // without checking it.
  void SetUp() override { ASSERT_EQ(S_OK, CreateMemoryAllocator(m_allocator.Out())); }

  // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
  // Commit check.
  void Configure(LONG count, LONG size, LONG align = 1, LONG prefix = 0) {
    ALLOCATOR_PROPERTIES request = {count, size, align, prefix};
    ALLOCATOR_PROPERTIES actual = {};
    ASSERT_EQ(S_OK, m_allocator->SetProperties(&request, &actual));
  }

  // With flags 0 the call blocks while no buffer is free; AM_GBF_NOWAIT makes it return
  // VFW_E_TIMEOUT instead.
  HRESULT Get(IMediaSample** sample, DWORD flags = 0) {
    return m_allocator->GetBuffer(sample, nullptr, nullptr, flags);
  }

  ComPtr<IMemAllocator> m_allocator;
};

struct PropertiesCase {
  ALLOCATOR_PROPERTIES request;
  // The size is what remains of the rounded total once the prefix is taken off. For 100 bytes,
  // alignment 16 and prefix 8, 108 rounds up to 112, which leaves 104.
  LONG actualSize;  // prefix + size rounds up to the alignment
};

class CMemAllocatorPropertiesTest : public CMemAllocatorTest,
                                    public ::testing::WithParamInterface<PropertiesCase> {};

TEST_P(CMemAllocatorPropertiesTest, BuffersAreAlignedAfterTheirPrefix) {
  const PropertiesCase& c = GetParam();
  ALLOCATOR_PROPERTIES request = c.request;
  ALLOCATOR_PROPERTIES actual = {};
  ASSERT_EQ(S_OK, m_allocator->SetProperties(&request, &actual));
  EXPECT_EQ(c.request.cBuffers, actual.cBuffers);
  EXPECT_EQ(c.actualSize, actual.cbBuffer);
  EXPECT_EQ(c.request.cbAlign, actual.cbAlign);
  EXPECT_EQ(c.request.cbPrefix, actual.cbPrefix);
  ALLOCATOR_PROPERTIES kept = {};
  ASSERT_EQ(S_OK, m_allocator->GetProperties(&kept));
  // Comparing raw bytes works because the struct is four LONGs with no padding between them.
  EXPECT_EQ(0, std::memcmp(&actual, &kept, sizeof(kept)));

  ASSERT_EQ(S_OK, m_allocator->Commit());
  std::vector<IMediaSample*> samples;
  std::set<BYTE*> pointers;
  // All the buffers are held at once. Releasing inside the loop could hand the same one out again
  // and hide an overlap.
  for (LONG i = 0; i < actual.cBuffers; ++i) {
    IMediaSample* sample = nullptr;
    ASSERT_EQ(S_OK, Get(&sample));
    BYTE* data = nullptr;
    ASSERT_EQ(S_OK, sample->GetPointer(&data));
    // The address after the prefix is the aligned one, not the start of the prefix.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % static_cast<uintptr_t>(actual.cbAlign));
    EXPECT_EQ(actual.cbBuffer, sample->GetSize());
    // The prefix and the whole buffer are ours to write (an overlap or overrun shows under ASan
    // or in the pattern check below).
    std::memset(data - actual.cbPrefix, static_cast<int>(i),
                static_cast<size_t>(actual.cbPrefix + actual.cbBuffer));
    pointers.insert(data);
    samples.push_back(sample);
  }
  // The set drops duplicates, so its size equals the buffer count only if every data pointer is
  // different.
  EXPECT_EQ(static_cast<size_t>(actual.cBuffers), pointers.size());
  // Checking waits until every buffer has been filled with its own index. The first prefix byte
  // and the last data byte are the ends that a write to a neighbouring buffer would reach first.
  for (size_t i = 0; i < samples.size(); ++i) {
    BYTE* data = nullptr;
    samples[i]->GetPointer(&data);
    EXPECT_EQ(static_cast<BYTE>(i), data[-actual.cbPrefix]);
    EXPECT_EQ(static_cast<BYTE>(i), data[actual.cbBuffer - 1]);
    samples[i]->Release();
  }
  EXPECT_EQ(S_OK, m_allocator->Decommit());
}

// In the last case 3 + 1 = 4 rounds up to 4096, less the prefix of 3 gives 4093. In the one
// before, 64 + 64 = 128 is already a multiple of 64, so nothing is added.
INSTANTIATE_TEST_SUITE_P(Requests, CMemAllocatorPropertiesTest,
                         ::testing::Values(PropertiesCase{{1, 100, 1, 0}, 100},
                                           PropertiesCase{{3, 100, 16, 0}, 112},
                                           PropertiesCase{{3, 100, 16, 8}, 104},
                                           PropertiesCase{{2, 64, 64, 64}, 64},
                                           PropertiesCase{{4, 1, 4096, 3}, 4093}));

TEST_F(CMemAllocatorTest, RefusesWhatItCannotHonour) {
  ALLOCATOR_PROPERTIES actual = {};
  // An alignment must be a positive power of two: 0 and -8 are not positive, 3 is odd, and 24 is
  // 16 + 8.
  for (LONG align : {0, 3, 24, -8}) {
    ALLOCATOR_PROPERTIES request = {1, 10, align, 0};
    EXPECT_EQ(VFW_E_BADALIGN, m_allocator->SetProperties(&request, &actual)) << "alignment " << align;
  }
  // Buffers that cannot all fit in the 32-bit sizes of the protocol.
  ALLOCATOR_PROPERTIES huge = {4, 0x7fff0000, 1, 0};
  // One such buffer of 2147418112 bytes fits in a LONG, but four need 8589672448, so the total has
  // to be worked out without overflow before it is compared.
  EXPECT_EQ(E_OUTOFMEMORY, m_allocator->SetProperties(&huge, &actual));
  // The refused requests left no size behind, so there is nothing to commit.
  EXPECT_EQ(VFW_E_SIZENOTSET, m_allocator->Commit());
  IMediaSample* sample = nullptr;
  EXPECT_EQ(VFW_E_NOT_COMMITTED, Get(&sample));
  EXPECT_EQ(nullptr, sample);

  Configure(1, 10);
  ASSERT_EQ(S_OK, m_allocator->Commit());
  ALLOCATOR_PROPERTIES request = {2, 10, 1, 0};
  EXPECT_EQ(VFW_E_ALREADY_COMMITTED, m_allocator->SetProperties(&request, &actual));

  // Decommitted with a buffer still out: the properties must wait for it.
  ASSERT_EQ(S_OK, Get(&sample));
  // Decommit succeeds with a buffer still out; the Release below is what completes it and lets the
  // same request through.
  ASSERT_EQ(S_OK, m_allocator->Decommit());
  EXPECT_EQ(VFW_E_BUFFERS_OUTSTANDING, m_allocator->SetProperties(&request, &actual));
  sample->Release();
  EXPECT_EQ(S_OK, m_allocator->SetProperties(&request, &actual));
}

TEST_F(CMemAllocatorTest, FreeListHandsBackReturnedBuffers) {
  Configure(2, 16);
  ASSERT_EQ(S_OK, m_allocator->Commit());
  ComPtr<IMemAllocatorCallbackTemp> callback;
  ASSERT_EQ(S_OK, m_allocator->QueryInterface(IID_IMemAllocatorCallbackTemp, callback.OutVoid()));
  LONG free = -1;
  ASSERT_EQ(S_OK, callback->GetFreeCount(&free));
  EXPECT_EQ(2, free);

  IMediaSample* a = nullptr;
  IMediaSample* b = nullptr;
  IMediaSample* c = nullptr;
  ASSERT_EQ(S_OK, Get(&a));
  ASSERT_EQ(S_OK, Get(&b));
  EXPECT_NE(a, b);
  EXPECT_EQ(VFW_E_TIMEOUT, Get(&c, AM_GBF_NOWAIT));
  callback->GetFreeCount(&free);
  EXPECT_EQ(0, free);

  // A sample goes back only when its last reference goes.
  a->AddRef();
  a->Release();
  EXPECT_EQ(VFW_E_TIMEOUT, Get(&c, AM_GBF_NOWAIT));
  a->Release();
  ASSERT_EQ(S_OK, Get(&c, AM_GBF_NOWAIT));
  // With b still held, a is the only buffer that can come back.
  EXPECT_EQ(a, c);
  b->Release();
  // c is the same sample as a, so this and the line above return both buffers.
  c->Release();
  callback->GetFreeCount(&free);
  EXPECT_EQ(2, free);
}

TEST_F(CMemAllocatorTest, CommitsAgainAfterDecommit) {
  Configure(2, 16);
  // Configure runs once, before the loop: the properties survive Decommit, and each round can
  // commit without setting them again.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(S_OK, m_allocator->Commit());
    ASSERT_EQ(S_OK, m_allocator->Commit());  // once committed, again is fine
    IMediaSample* sample = nullptr;
    ASSERT_EQ(S_OK, Get(&sample));
    sample->Release();
    ASSERT_EQ(S_OK, m_allocator->Decommit());
    EXPECT_EQ(VFW_E_NOT_COMMITTED, Get(&sample));
  }
}

TEST_F(CMemAllocatorTest, OutstandingBufferOutlivesDecommitAndTheLastReference) {
  Configure(1, 256);
  ASSERT_EQ(S_OK, m_allocator->Commit());
  IMediaSample* sample = nullptr;
  ASSERT_EQ(S_OK, Get(&sample));
  ASSERT_EQ(S_OK, m_allocator->Decommit());
  m_allocator.Reset();

  // The sample still holds its allocator and its memory.
  BYTE* data = nullptr;
  ASSERT_EQ(S_OK, sample->GetPointer(&data));
  std::memset(data, 0xab, 256);
  // The allocator may be freed inside this call, and the sample with it, yet the call must still
  // return 0. The sample must not be touched afterwards.
  EXPECT_EQ(0u, sample->Release());
}

TEST_F(CMemAllocatorTest, WaitingGetBufferTakesTheBufferReleasedOnAnotherThread) {
  Configure(1, 16);
  ASSERT_EQ(S_OK, m_allocator->Commit());
  IMediaSample* held = nullptr;
  ASSERT_EQ(S_OK, Get(&held));

  IMediaSample* got = nullptr;
  // std::launch::async forces a real thread. A deferred task would not run until get(), and
  // wait_for would report deferred rather than timeout.
  auto waiter = std::async(std::launch::async, [&] { return Get(&got); });
  EXPECT_EQ(std::future_status::timeout, waiter.wait_for(100ms));  // it waits for a buffer
  held->Release();
  ASSERT_EQ(std::future_status::ready, waiter.wait_for(10s));
  EXPECT_EQ(S_OK, waiter.get());
  // Reading got is free of a data race, because waiter.get() returns only after the worker has
  // written it.
  EXPECT_EQ(held, got);
  got->Release();
  m_allocator->Decommit();
}

TEST_F(CMemAllocatorTest, DecommitOnAnotherThreadEndsEveryWait) {
  Configure(1, 16);
  ASSERT_EQ(S_OK, m_allocator->Commit());
  IMediaSample* held = nullptr;
  ASSERT_EQ(S_OK, Get(&held));

  IMediaSample* got[2] = {};
  auto first = std::async(std::launch::async, [&] { return Get(&got[0]); });
  auto second = std::async(std::launch::async, [&] { return Get(&got[1]); });
  EXPECT_EQ(std::future_status::timeout, first.wait_for(100ms));
  // Both threads have already had the 100 ms spent on the first, so polling is enough.
  EXPECT_EQ(std::future_status::timeout, second.wait_for(0ms));
  // One Decommit has to wake both waiters, and neither may get the buffer, which stays out until
  // held is released at the end.
  ASSERT_EQ(S_OK, m_allocator->Decommit());
  ASSERT_EQ(std::future_status::ready, first.wait_for(10s));
  ASSERT_EQ(std::future_status::ready, second.wait_for(10s));
  EXPECT_EQ(VFW_E_NOT_COMMITTED, first.get());
  EXPECT_EQ(VFW_E_NOT_COMMITTED, second.get());
  EXPECT_EQ(nullptr, got[0]);
  EXPECT_EQ(nullptr, got[1]);
  held->Release();
}

// Many threads taking and returning few buffers: every buffer is handed to one holder at a time.
TEST_F(CMemAllocatorTest, BuffersAreNeverSharedUnderContention) {
  // Four workers share two buffers over 500 rounds each, so GetBuffer has to block and be woken
  // along the way.
  Configure(2, 4);
  ASSERT_EQ(S_OK, m_allocator->Commit());
  auto worker = [this](BYTE mark) {
    for (int i = 0; i < 500; ++i) {
      IMediaSample* sample = nullptr;
      if (Get(&sample) != S_OK) return false;
      BYTE* data = nullptr;
      sample->GetPointer(&data);
      std::memset(data, mark, 4);
      // Gives another thread the chance to run between the write and the check. If it held the
      // same buffer, its mark could show up here.
      std::this_thread::yield();
      const bool mine = data[0] == mark && data[3] == mark;
      // Released before the result is acted on, so that a worker giving up does not keep a buffer
      // from the others.
      sample->Release();
      if (!mine) return false;
    }
    return true;
  };
  std::vector<std::future<bool>> workers;
  // Each worker writes its own value, 1 to 4, so a foreign write can be told from its own.
  for (BYTE mark = 1; mark <= 4; ++mark) workers.push_back(std::async(std::launch::async, worker, mark));
  // get() waits for the worker to finish. Decommitting earlier would make the remaining GetBuffer
  // calls fail and the workers return false.
  for (auto& w : workers) EXPECT_TRUE(w.get());
  m_allocator->Decommit();
}

}  // namespace
