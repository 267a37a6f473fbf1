// media_type.cpp: CMediaType and the task-allocated media type helpers.
#include "baseclasses/media_type.h"

#include <cstring>
#include <utility>

// Manages media type records whose format block comes from the COM task allocator and whose pUnk
// holds a counted reference. The free functions do the work of copying and freeing, and CMediaType
// builds its constructors, assignments and destructor on them. Clear only overwrites the fields,
// so it is used where the old contents are uninitialized, already freed or moved to another
// object.
void WINAPI FreeMediaType(AM_MEDIA_TYPE& mt) {
  if (mt.cbFormat != 0 || mt.pbFormat) {
    CoTaskMemFree(mt.pbFormat);
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
  }
  if (mt.pUnk) {
    mt.pUnk->Release();
    mt.pUnk = nullptr;
  }
}

void WINAPI DeleteMediaType(AM_MEDIA_TYPE* pmt) {
  if (!pmt) return;
  FreeMediaType(*pmt);
  CoTaskMemFree(pmt);
}

HRESULT WINAPI CopyMediaType(AM_MEDIA_TYPE* pmtTarget, const AM_MEDIA_TYPE* pmtSource) {
  if (!pmtTarget || !pmtSource) return E_POINTER;
  if (pmtTarget == pmtSource) return S_OK;
  *pmtTarget = *pmtSource;
  if (pmtSource->cbFormat != 0 && pmtSource->pbFormat) {
    pmtTarget->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(pmtSource->cbFormat));
    if (!pmtTarget->pbFormat) {
      pmtTarget->cbFormat = 0;
      // The structure assignment copied this pointer without adding a reference; left in place, a
      // later FreeMediaType would release one that was never taken.
      pmtTarget->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(pmtTarget->pbFormat, pmtSource->pbFormat, pmtSource->cbFormat);
  } else {
    // A source with only a length or only a pointer ends up with neither, so a nonzero cbFormat in
    // a copy means there is a block to read.
    pmtTarget->cbFormat = 0;
    pmtTarget->pbFormat = nullptr;
  }
  if (pmtTarget->pUnk) pmtTarget->pUnk->AddRef();
  return S_OK;
}

AM_MEDIA_TYPE* WINAPI CreateMediaType(const AM_MEDIA_TYPE* pSrc) {
  if (!pSrc) return nullptr;
  auto* pmt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!pmt) return nullptr;
  if (FAILED(CopyMediaType(pmt, pSrc))) {
    // Freeing the record alone is enough, because a failed copy holds no format block and no
    // reference.
    CoTaskMemFree(pmt);
    return nullptr;
  }
  return pmt;
}

CMediaType::CMediaType() {
  Clear();
}

CMediaType::CMediaType(const GUID* majortype) {
  Clear();
  this->majortype = *majortype;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& mt, HRESULT* phr) {
  // Needed before Set, which frees the old contents and would otherwise act on uninitialized
  // pointers.
  Clear();
  HRESULT hr = Set(mt);
  // Written only on failure, so an error already stored by the caller is not replaced by success.
  if (phr && FAILED(hr)) *phr = hr;
}

CMediaType::CMediaType(const CMediaType& mt, HRESULT* phr)
    : CMediaType(static_cast<const AM_MEDIA_TYPE&>(mt), phr) {}

CMediaType::CMediaType(CMediaType&& mt) noexcept : AM_MEDIA_TYPE(mt) {
  // The block and the pUnk reference now belong to this object; clearing the source without
  // freeing keeps its destructor from releasing them too.
  mt.Clear();
}

CMediaType::~CMediaType() {
  FreeMediaType(*this);
}

CMediaType& CMediaType::operator=(const CMediaType& mt) {
  Set(mt);
  return *this;
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& mt) {
  Set(mt);
  return *this;
}

CMediaType& CMediaType::operator=(CMediaType&& mt) noexcept {
  if (this != &mt) {
    FreeMediaType(*this);
    static_cast<AM_MEDIA_TYPE&>(*this) = mt;
    mt.Clear();
  }
  return *this;
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& mt) {
  if (&mt == this) return S_OK;
  // Copy before freeing: mt may share its format block with this object.
  AM_MEDIA_TYPE copy;
  HRESULT hr = CopyMediaType(&copy, &mt);
  FreeMediaType(*this);
  static_cast<AM_MEDIA_TYPE&>(*this) = copy;
  return hr;
}

// Sample size, the compression and fixed-size flags and pUnk play no part in the comparison.
BOOL CMediaType::operator==(const CMediaType& mt) const {
  return IsEqualGUID(majortype, mt.majortype) && IsEqualGUID(subtype, mt.subtype) &&
         IsEqualGUID(formattype, mt.formattype) && cbFormat == mt.cbFormat &&
         (cbFormat == 0 || std::memcmp(pbFormat, mt.pbFormat, cbFormat) == 0);
}

BOOL CMediaType::IsValid() const {
  return !IsEqualGUID(majortype, GUID_NULL);
}

// Zero stands for variable size. lSampleSize then keeps its old value, but GetSampleSize reports
// 0.
void CMediaType::SetSampleSize(ULONG sz) {
  if (sz == 0) {
    SetVariableSize();
  } else {
    bFixedSizeSamples = TRUE;
    lSampleSize = sz;
  }
}

BOOL CMediaType::SetFormat(const BYTE* pFormat, ULONG cb) {
  if (cb == 0) {
    ResetFormatBuffer();
    return TRUE;
  }
  BYTE* block = AllocFormatBuffer(cb);
  if (!block) return FALSE;
  std::memcpy(block, pFormat, cb);
  return TRUE;
}

void CMediaType::ResetFormatBuffer() {
  CoTaskMemFree(pbFormat);
  cbFormat = 0;
  pbFormat = nullptr;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
  if (length == 0) return nullptr;
  // A block of the right length is reused as it is, without a new allocation.
  if (pbFormat && cbFormat == length) return pbFormat;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!block) return nullptr;
  // The old block is freed only once the new one exists, so a failed allocation leaves the format
  // intact.
  ResetFormatBuffer();
  pbFormat = block;
  cbFormat = length;
  return block;
}

BYTE* CMediaType::ReallocFormatBuffer(ULONG length) {
  if (length == 0) return nullptr;
  if (pbFormat && cbFormat == length) return pbFormat;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!block) return nullptr;
  // Growing from 40 to 88 bytes copies 40 and leaves the other 48 uninitialized; shrinking from 88
  // to 40 copies the first 40.
  if (pbFormat) std::memcpy(block, pbFormat, cbFormat < length ? cbFormat : length);
  ResetFormatBuffer();
  pbFormat = block;
  cbFormat = length;
  return block;
}

void CMediaType::InitMediaType() {
  FreeMediaType(*this);
  Clear();
}

void CMediaType::Clear() {
  std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE));
  bFixedSizeSamples = TRUE;
  lSampleSize = 1;
}

// GUID_NULL in the partial type acts as a wildcard. Without a format type its format block is
// ignored, and with a format type but no block, any block here matches.
BOOL CMediaType::MatchesPartial(const CMediaType* pPartial) const {
  auto matches = [](const GUID& wanted, const GUID& have) {
    return IsEqualGUID(wanted, GUID_NULL) || IsEqualGUID(wanted, have);
  };
  if (!matches(pPartial->majortype, majortype) || !matches(pPartial->subtype, subtype)) return FALSE;
  if (IsEqualGUID(pPartial->formattype, GUID_NULL)) return TRUE;
  if (!IsEqualGUID(pPartial->formattype, formattype)) return FALSE;
  if (pPartial->cbFormat == 0) return TRUE;
  return pPartial->cbFormat == cbFormat && std::memcmp(pPartial->pbFormat, pbFormat, cbFormat) == 0;
}

BOOL CMediaType::IsPartiallySpecified() const {
  return IsEqualGUID(majortype, GUID_NULL) || IsEqualGUID(subtype, GUID_NULL) ||
         IsEqualGUID(formattype, GUID_NULL);
}
