// znsshot.cpp: ZNSShot's construction, destruction, creation function and processor level.
#include "filter/znsshot.h"

#include <new>

#include "filter/log_pointer.h"
#include "log/dump_message.h"
#include "log/dump_message_switch.h"
#include "pixel/processor_features.h"
#include "pixel/yuy2_to_argb.h"

ZNSShot::ZNSShot(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr) : CTransformFilter(pName, pUnk, CLSID_ZNSShot) {
  // The members start at their values (pool mode off, a pool of one empty buffer, both locks).
  DumpMessage("[ZNSShot][ZNSShot] 0X%08X \n", LogPointer(this));
  // After the first line, so the first filter of a process never logs its own construction.
  ReadDumpMessageSwitchOnce();
  m_bmpHeader = {};
  m_mtInput.InitMediaType();
  m_vecDuration.clear();
  DetectCpuLevel();
  SelectColorConverter(m_nCpuLevel);
}

ZNSShot::~ZNSShot() {
  DumpMessage("[ZNSShot][~ZNSShot] 0X%08X \n", LogPointer(this));
  // A request waiting on the history must not sit out its wait on an object that is going away;
  // it finds no frame and returns before anything it uses is freed.
  m_BufferPool.signalBufferReady();
  while (m_nHistoryRequests > 0) {
    Sleep(1);
    m_BufferPool.signalBufferReady();
  }
  {
    CAutoLock lock(&m_SnapShotLock);
    if (m_pData) {
      m_pData.reset();
      DumpMessage("[VIduz] Delete m_pData \n");
    }
    m_pByte.reset();
    m_mtInput.ResetFormatBuffer();
  }
  m_vecDuration.clear();
  DumpMessage("[VIduz] 0X%08X Destructor finished\n", LogPointer(this));
  // The members go in reverse order of declaration: the locks, then the pool, then the base class.
}

CUnknown* ZNSShot::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
  auto* filter = new (std::nothrow) ZNSShot(TEXT("Zenfor DuzaVoziRAV Filter"), pUnk, phr);
  if (!filter && phr) *phr = E_OUTOFMEMORY;
  return filter;
}

void ZNSShot::DetectCpuLevel() {
  m_nCpuLevel = DetectProcessorCpuLevel();
}
