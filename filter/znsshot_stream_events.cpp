// znsshot_stream_events.cpp: end of stream, new segments and flushes, before the base class passes
// them downstream.
#include "filter/znsshot.h"
#include "log/dump_message.h"

HRESULT ZNSShot::EndOfStream() {
  DumpMessage("[ZNSShot][EndOfStream]\n");
  // A request waiting for a first frame of the history learns that none is coming.
  m_BufferPool.signalBufferReady();
  m_bEOSDelivered = TRUE;
  return CTransformFilter::EndOfStream();
}

HRESULT ZNSShot::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  DumpMessage("[VIduz][NewSegment] Current time : %I64d  \n", tStart);
  m_rtSegmentStart = tStart;
  m_rtLastSampleTime = 0;
  return CTransformFilter::NewSegment(tStart, tStop, dRate);
}

HRESULT ZNSShot::BeginFlush() {
  DumpMessage("[ZNSShot][BeginFlush]\n");
  m_bFlushing = TRUE;
  m_BufferPool.reset(-1);
  return CTransformFilter::BeginFlush();
}

HRESULT ZNSShot::EndFlush() {
  DumpMessage("[ZNSShot][EndFlush]\n");
  m_bFlushing = FALSE;
  return CTransformFilter::EndFlush();
}
