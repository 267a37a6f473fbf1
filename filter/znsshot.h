// znsshot.h: ZNSShot, the YUY2 snapshot transform filter: pass-through video and still pictures.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "baseclasses/crit_sec.h"
#include "baseclasses/media_type.h"
#include "baseclasses/transform_filter.h"
#include "history/znsshot_buffer_pool.h"
#include "pixel/picture_repack.h"
#include "pixel/yuy2_picture.h"
#include "platform/dshow.h"
#include "platform/win32.h"
#include "znsshot/znsshot_interfaces.h"

// The log lines of one snapshot request method (snapshot_request_lines.h).
struct SnapShotRequestLines;

// The routine of the pass-through copy: (destination, source, width in pixels, rows, destination
// row bytes, source row bytes).
typedef void (*PFN_COPY_ROWS)(BYTE* pDst, const BYTE* pSrc, LONG lWidth, LONG lHeight, LONG lDstRowBytes,
                              LONG lSrcRowBytes);

// Classic mode captures into m_pByte; pool mode (entered for good by asking for IZNSShot4) stores
// frames in m_BufferPool. No threads of its own: the streaming thread runs Transform and the
// series callbacks, application threads run the requests.
//
// Lock order, outermost first: the base class's m_csFilter or m_csReceive; m_TransformLock (a whole
// sample); m_SnapShotLock (capture buffer, work buffer, input format); m_SeriesLock (the series
// parameters, a leaf held only to read or write them); the pool's own locks. Host callbacks are
// never made with m_SnapShotLock or m_SeriesLock held.
class ZNSShot : public CTransformFilter,
                public ISpecifyPropertyPages,
                public IZNSShot,
                public IZNSShot2,
                public IZNSShot4,
                public IZNSShotSetting {
 public:
  ZNSShot(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr);
  ~ZNSShot() override;

  static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // CTransformFilter
  HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
  HRESULT CheckInputType(const CMediaType* mtIn) override;
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) override;
  HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

  // ISpecifyPropertyPages
  STDMETHODIMP GetPages(CAUUID* pPages) override;

  // IZNSShot
  STDMETHODIMP SnapShot(SnapShotCallback pfnCallback, DWORD dwContext) override;
  // IZNSShot2
  STDMETHODIMP SnapShot(BITMAP* pBitmap, LONG lWidth, LONG lHeight) override;
  STDMETHODIMP GetVideoSize(LONG* plWidth, LONG* plHeight) override;

  // IZNSShot3 / IZNSShot4
  STDMETHODIMP SnapShotContinue(SnapShotContinueCallback pfnCallback, REFERENCE_TIME rtStartTime,
                                LONG lPhotoCount, REFERENCE_TIME rtIntervalFrameTime, DWORD dwContext,
                                LONG lWidth, LONG lHeight) override;
  STDMETHODIMP AbortSnapShotContinue() override;
  STDMETHODIMP SetSnapShotKeepBuffer(BOOL bKeep) override;
  STDMETHODIMP SnapShot2(BITMAP* pBitmap, LONG lWidth, LONG lHeight, REFERENCE_TIME rtRequestTime) override;
  STDMETHODIMP SnapShotContinueWithSetTime(SnapShotContinueCallback pfnCallback,
                                           SnapShotSetTimeCallback pfnSetTime, REFERENCE_TIME rtStartTime,
                                           LONG lPhotoCount, DWORD dwContext, LONG lWidth,
                                           LONG lHeight) override;
  STDMETHODIMP SnapShot3(BITMAP* pBitmap, REFERENCE_TIME rtRequestTime) override;
  STDMETHODIMP SnapShot4(BITMAP* pBitmap, LONG lWidth, LONG lHeight, REFERENCE_TIME rtRequestTime) override;
  STDMETHODIMP SetSnapShotBufferMaxSize(LONG lMaxSize) override;
  STDMETHODIMP WaitSnapShotBufferReady() override;

  // IZNSShotSetting
  STDMETHODIMP SetConfig(LONG lConfigId, void* pValue) override;
  STDMETHODIMP GetConfig(LONG lConfigId, void* pValue) override;

  // Pictures taken for one sample at most, when the catch times stay inside its interval.
  static constexpr int kMaxCatchesPerSample = 100;

 private:
  using ByteBuffer = std::unique_ptr<BYTE[]>;

  // The series parameters as one value, so that a catch sees one series, old or new.
  struct Series {
    SnapShotContinueCallback pfnCallback = nullptr;
    SnapShotSetTimeCallback pfnSetTime = nullptr;
    DWORD dwContext = 0;
    LONG lPhotoCount = 0;
    LONG lWidth = 0;
    LONG lHeight = 0;
    REFERENCE_TIME rtInterval = 0;
    REFERENCE_TIME rtCatchTime = 0;
    uint64_t generation = 0;  // changes with every start and abort
  };

  // Per-sample path (znsshot_transform.cpp).
  HRESULT PoolTransform(IMediaSample* pIn, IMediaSample* pOut);
  // The copy of a sample into the kept frame m_pByte, as the state table below chooses it: the
  // requested copy answers m_bSnapShot; the timed copy (keep-buffer, series) notes m_rtBufferTime.
  enum class Capture { kNone, kRequested, kTimed };
  Capture ClassicCapture() const;
  HRESULT CaptureSample(IMediaSample* pSample, Capture capture);
  // Records that m_pByte now holds a frame of the current format.
  void KeptFrameCaptured();
  HRESULT GetSampleTimes(IMediaSample* pSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop);
  HRESULT CheckOutputTypeChange(IMediaSample* pOut);
  HRESULT CopySample(IMediaSample* pIn, IMediaSample* pOut);
  // The pass-through copy of the picture; the bytes of the output it covers.
  LONG CopyPicture(const BYTE* src, LONG inLength, BYTE* dst, LONG outSize);
  HRESULT CopySampleProperties(IMediaSample* pSource, IMediaSample* pDest);
  HRESULT MeasureGap(REFERENCE_TIME rtStart, bool bLog);
  REFERENCE_TIME StopTime(REFERENCE_TIME rtStart, REFERENCE_TIME rtStampStop) const;

  // Media types (znsshot_media_types.cpp).
  void SetCopyParameters();
  HRESULT DynamicFormatChange(IMediaSample* pSample);
  HRESULT _printBmpInfo(const BITMAPINFOHEADER* pHeader);
  HRESULT RecordInputFormat(const VIDEOINFOHEADER& vih, LONG lWidth, LONG lHeight);
  HRESULT RecordInputType(const CMediaType* mtIn);

  // What a request makes its picture from: for an even width the kept frame itself, converted as
  // the picture is made (yuy2_picture.h); for an odd width the 24-bit picture converted ahead into
  // the work buffer m_pData, or into a buffer of the request's own when the kept frame is of
  // another size than the current format.
  struct WorkPicture {
    bool bFromFrame = false;
    YUY2Frame frame = {};
    BYTE* pPixels = nullptr;
    LONG lWidth = 0;
    LONG lHeight = 0;
    ByteBuffer pOwned;
  };

  // Single snapshots (znsshot_snapshot.cpp). The caller holds m_SnapShotLock.
  HRESULT RequestFrame(const SnapShotRequestLines& lines, REFERENCE_TIME rtRequestTime, bool bTimed);
  HRESULT WaitForCapture();
  // For an odd width, only the rows an lWidth x lHeight picture reads are converted
  // (PictureReadsWorkRow); an even width converts nothing yet.
  HRESULT FillWorkBuffer(const SnapShotRequestLines& lines, bool bReversed, LONG lWidth, LONG lHeight,
                         WorkPicture* pWork);
  HRESULT ConvertKeptRowsThroughARGB(const WorkPicture& work, LONG lRows, RowOrder order);
  HRESULT BuildSnapShotBitmap(BITMAP* pBitmap, LONG lWidth, LONG lHeight, const WorkPicture& work);
  HRESULT MakeARGBSnapShot(BYTE* pPixels, LONG lWidth, LONG lHeight, const WorkPicture& work);
  // The address the request lines give for the work buffer.
  const BYTE* WorkAddress(const WorkPicture& work) const;
  // From m_pData at the current format.
  HRESULT BuildSnapShotBitmap(BITMAP* pBitmap, LONG lWidth, LONG lHeight);
  void UseBitmapSizeWhenUnset();

  // SnapShot4's picture of an even-width stored frame (znsshot_history_requests.cpp).
  HRESULT PoolPicture(BITMAP* pBitmap, LONG lWidth, LONG lHeight, REFERENCE_TIME rtRequestTime,
                      const BITMAPINFOHEADER& format);

  // Continuous series (znsshot_continuous.cpp).
  HRESULT FireSeries(IMediaSample* pIn, REFERENCE_TIME rtStart, REFERENCE_TIME rtStop);
  Series ReadSeries();
  HRESULT TakeSeriesPicture(IMediaSample* pIn, const Series& series);
  bool IsCurrentSeries(uint64_t generation);

  void DetectCpuLevel();

  // Fields, in the order of the filter's own description. The two frame buffers:
  //   m_pByte  the kept frame: a byte copy of one input sample, m_lByteSize bytes, captured at
  //            m_lByteWidth x m_lByteHeight;
  //   m_pData  the work buffer: 24-bit rows at the current format (m_bmpHeader) that an odd width's
  //            pictures are scaled from; an even width's are made straight from the frame.
  //
  // What each sample gets, by five flags ("-": either value):
  //   m_bPoolMode m_bFlushing m_bKeepBuffer m_bSnapShotContinue m_bSnapShot | the sample
  //   off         -           on            off                 -           | timed copy into m_pByte
  //   off         -           on            on                  on          | requested copy into m_pByte
  //   off         -           off           -                   on          | requested copy into m_pByte
  //   off         -           otherwise                                     | not copied
  //   on          on          -             -                   -           | dropped (S_FALSE)
  //   on          off         on            off                 -           | stored in m_BufferPool
  //   on          off         -             -                   on          | stored in m_BufferPool
  //   on          off         otherwise                                     | not stored
  // Then, for every sample not dropped while m_bSnapShotContinue is on, each catch due in it makes a
  // timed copy into m_pByte and a picture through SnapShot. Both copies raise m_bBufferReady; only the
  // requested one lowers m_bSnapShot (pool mode never lowers it), only the timed one moves
  // m_rtBufferTime (in pool mode storing moves it too).
  std::atomic<BOOL> m_bPoolMode{FALSE};
  ZNSShotBufferPool m_BufferPool;
  // SnapShot4 and WaitSnapShotBufferReady calls inside the object: the destructor wakes them and
  // lets them leave first.
  std::atomic<int> m_nHistoryRequests{0};
  std::atomic<BOOL> m_bFlushing{FALSE};
  CCritSec m_SeriesLock;
  Series m_Series;  // m_pfnCallbackFunction, m_pfnSetTimeFunction, m_dwContext, m_lPhotoCount, ...
  std::atomic<BOOL> m_bSnapShotContinue{FALSE};
  REFERENCE_TIME m_rtSegmentStart = 0;  // written and read on the streaming thread
  CMediaType m_mtInput;
  CCritSec m_TransformLock;
  CCritSec m_SnapShotLock;
  std::atomic<BOOL> m_bSnapShot{FALSE};
  ByteBuffer m_pData;
  BITMAPINFOHEADER m_bmpHeader = {};
  LONG m_lRcRight = 0;
  LONG m_lRcBottom = 0;
  LONG m_lByteSize = 0;
  std::atomic<BOOL> m_bBufferReady{FALSE};
  ByteBuffer m_pByte;
  // The frame size m_pByte was captured at: a format change leaves the kept frame as it was.
  LONG m_lByteWidth = 0;
  LONG m_lByteHeight = 0;
  std::atomic<BOOL> m_bKeepBuffer{FALSE};
  REFERENCE_TIME m_rtBufferTime = 0;
  std::atomic<REFERENCE_TIME> m_rtFrameDuration{0};
  REFERENCE_TIME m_rtLastSampleTime = 0;
  std::vector<REFERENCE_TIME> m_vecDuration;
  std::atomic<BOOL> m_bMeasureDuration{FALSE};
  int m_nCpuLevel = 0;
  PFN_COPY_ROWS m_pfnCopyRows = nullptr;
  LONG m_lCopyWidth = 0;
  LONG m_lCopyHeight = 0;
  LONG m_lInRowBytes = 0;
  LONG m_lOutRowBytes = 0;
};
