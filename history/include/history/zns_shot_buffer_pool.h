// zns_shot_buffer_pool.h: ZNSShotBufferPool, the ring of recent frames that pool mode keeps.
#pragma once

#include <atomic>
#include <memory>
#include <type_traits>
#include <vector>

#include "baseclasses/crit_sec.h"
#include "history/zns_shot_buffer.h"
#include "platform/dshow.h"
#include "platform/win32.h"

// The streaming thread stores frames (addBuffer) at positions 0, 1, ..., max - 1, 0, ...; an
// application thread has the frame for a media time converted (copyBufferToARGB), waiting up to
// kBufferWaitMs for a first frame with no lock held.
//
// Lock order: the filter's locks, then m_PoolLock, then a buffer's m_BufferLock.
class ZNSShotBufferPool {
 public:
  static constexpr DWORD kBufferWaitMs = 30000;

  ZNSShotBufferPool();
  ~ZNSShotBufferPool();
  ZNSShotBufferPool(const ZNSShotBufferPool&) = delete;
  ZNSShotBufferPool& operator=(const ZNSShotBufferPool&) = delete;

  // The result of the buffer's setBuffer. S_FALSE when the ring has no buffer at all: nothing is
  // stored, the sample still passes on, and the event is set so that a waiting request wakes and
  // finds nothing instead of sitting out its wait.
  HRESULT addBuffer(IMediaSample* pSample, REFERENCE_TIME rtSegmentStart);
  // S_OK with width x height x 4 bytes written, or E_FAIL when no frame fits the time.
  HRESULT copyBufferToARGB(REFERENCE_TIME rtWanted, BYTE* pDestination, const BITMAPINFOHEADER* pFormat);
  BOOL isEmpty();
  HRESULT waitBufferReady();
  // Rebuilds the ring at n buffers (none for n <= 0). E_OUTOFMEMORY when it could not be built
  // whole; the ring then holds what could be made.
  HRESULT setMaxSize(int n);
  HRESULT setKeepBuffer(BOOL bKeep);
  // Rebuilds the ring at n buffers, or at the current maximum for n <= 0.
  void reset(int n);
  HRESULT clear();
  HRESULT signalBufferReady();

 private:
  struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
  };
  using EventHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

  int _getBufferIndexByTime(REFERENCE_TIME rtWanted);
  bool _isValid();
  void _waitBufferReady();

  int ringSize() const { return static_cast<int>(m_Buffers.size()); }
  bool isInRing(int index) const { return index >= 0 && index < ringSize(); }
  // Ready, or retained with the bytes of its last frame (index must be in the ring).
  bool holdsFrameAt(int index) const;
  // Appends empty buffers until the ring holds target; false when one could not be created.
  bool growRing(int target);

  std::vector<std::unique_ptr<ZNSShotBuffer>> m_Buffers;
  EventHandle m_hBufferEvent;
  CCritSec m_PoolLock;
  int m_nMaxSize = 1;
  int m_nWriteIndex = 0;
  int m_nLastIndex = -1;
  // Written without the lock by setKeepBuffer, read under it.
  std::atomic<BYTE> m_bKeepBuffer{0};
  // Whether the last rebuild reached its target.
  bool m_bRingComplete = true;
};
