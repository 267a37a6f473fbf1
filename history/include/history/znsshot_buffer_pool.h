// znsshot_buffer_pool.h: ZNSShotBufferPool, the ring of recent frames that pool mode keeps.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "baseclasses/crit_sec.h"
#include "history/znsshot_buffer.h"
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

  // The result of the buffer's setBuffer, or E_OUTOFMEMORY when the position's buffer could not be
  // made (the positions still move on). S_FALSE when the ring has no buffer at all: nothing is
  // stored, the sample still passes on, and the event is set so that a waiting request wakes and
  // finds nothing instead of sitting out its wait.
  HRESULT addBuffer(IMediaSample* pSample, REFERENCE_TIME rtSegmentStart);
  // S_OK with width x height x 4 bytes written, or E_FAIL when no frame fits the time.
  HRESULT copyBufferToARGB(REFERENCE_TIME rtWanted, BYTE* pDestination, const BITMAPINFOHEADER* pFormat);
  // The same frame as the 24-bit picture of the filter's work buffer (ZNSShotBuffer::makePicture):
  // S_OK with pictureWidth x pictureHeight x 3 bytes written, E_INVALIDARG for an odd width, E_FAIL
  // when no frame fits. After the wait and before the lookup, admit() runs with no pool lock held
  // (it may take the filter's locks, which come first); its failure is returned with nothing looked
  // up or written.
  HRESULT makeBufferPicture(REFERENCE_TIME rtWanted, BYTE* pDestination, const BITMAPINFOHEADER* pFormat,
                            LONG pictureWidth, LONG pictureHeight, const std::function<HRESULT()>& admit);
  BOOL isEmpty();
  HRESULT waitBufferReady();
  // Rebuilds the ring at n positions (none for n <= 0). A position takes its memory when a frame
  // is first stored in it, so any size is set at once.
  HRESULT setMaxSize(int n);
  HRESULT setKeepBuffer(BOOL bKeep);
  // Rebuilds the ring at n positions, or at the current maximum for n <= 0.
  void reset(int n);
  HRESULT clear();
  HRESULT signalBufferReady();

 private:
  struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
  };
  using EventHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

  // Waits for a first frame, runs admit() (stopping at its failure), then copy(buffer) on the frame
  // for the time under the pool's lock.
  template <typename Copy>
  HRESULT copyFoundBuffer(REFERENCE_TIME rtWanted, const Copy& copy,
                          const std::function<HRESULT()>& admit = nullptr);
  int _getBufferIndexByTime(REFERENCE_TIME rtWanted);
  bool _isValid();
  void _waitBufferReady();

  bool isInRing(int index) const { return index >= 0 && index < m_nRingSize; }
  // Ready, or retained with the bytes of its last frame.
  bool holdsFrameAt(int index) const;
  // The buffer of a position of the ring, made when first needed; NULL when out of memory.
  ZNSShotBuffer* storageFor(int index);

  // The buffers of positions 0 .. size - 1: those written since the ring was last emptied (frames
  // are written in position order), never more than m_nRingSize.
  std::vector<std::unique_ptr<ZNSShotBuffer>> m_Buffers;
  EventHandle m_hBufferEvent;
  CCritSec m_PoolLock;
  int m_nMaxSize = 1;
  int m_nWriteIndex = 0;
  int m_nLastIndex = -1;
  // Positions of the ring, whether or not they have a buffer yet.
  int m_nRingSize = 0;
  // Written without the lock by setKeepBuffer, read under it.
  std::atomic<BYTE> m_bKeepBuffer{0};
};
