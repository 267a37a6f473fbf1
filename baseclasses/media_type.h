// media_type.h: CMediaType, a value class over AM_MEDIA_TYPE that owns its format block, and the
// helpers that create, copy and free task-allocated media types.
#pragma once

#include "platform/dshow.h"

// Frees the format block and releases pUnk of a media type the caller owns; the record stays.
void WINAPI FreeMediaType(AM_MEDIA_TYPE& mt);
// Frees a media type made by CreateMediaType (or handed out by an enumerator or a sample).
void WINAPI DeleteMediaType(AM_MEDIA_TYPE* pmt);
// A task-allocated deep copy of *pSrc, or NULL when out of memory.
AM_MEDIA_TYPE* WINAPI CreateMediaType(const AM_MEDIA_TYPE* pSrc);
// Deep-copies *pmtSource into *pmtTarget, whose old contents are overwritten, not freed.
// E_OUTOFMEMORY leaves *pmtTarget with no format block.
HRESULT WINAPI CopyMediaType(AM_MEDIA_TYPE* pmtTarget, const AM_MEDIA_TYPE* pmtSource);

// The format block is always the object's own task-allocated copy. A copy that fails for lack of
// memory leaves an object without a format block (IsValid still tells the major type); Set reports
// the failure.
class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  explicit CMediaType(const GUID* majortype);
  CMediaType(const AM_MEDIA_TYPE& mt, HRESULT* phr = nullptr);
  CMediaType(const CMediaType& mt, HRESULT* phr = nullptr);
  CMediaType(CMediaType&& mt) noexcept;
  ~CMediaType();

  CMediaType& operator=(const CMediaType& mt);
  CMediaType& operator=(const AM_MEDIA_TYPE& mt);
  CMediaType& operator=(CMediaType&& mt) noexcept;

  // Equal major type, subtype, format type and format bytes.
  BOOL operator==(const CMediaType& mt) const;
  BOOL operator!=(const CMediaType& mt) const { return !(*this == mt); }

  HRESULT Set(const CMediaType& mt) { return Set(static_cast<const AM_MEDIA_TYPE&>(mt)); }
  HRESULT Set(const AM_MEDIA_TYPE& mt);

  // A major type has been set.
  BOOL IsValid() const;

  const GUID* Type() const { return &majortype; }
  void SetType(const GUID* ptype) { majortype = *ptype; }
  const GUID* Subtype() const { return &subtype; }
  void SetSubtype(const GUID* ptype) { subtype = *ptype; }
  const GUID* FormatType() const { return &formattype; }
  void SetFormatType(const GUID* pformattype) { formattype = *pformattype; }

  BOOL IsFixedSize() const { return bFixedSizeSamples; }
  BOOL IsTemporalCompressed() const { return bTemporalCompression; }
  ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
  void SetSampleSize(ULONG sz);
  void SetVariableSize() { bFixedSizeSamples = FALSE; }
  void SetTemporalCompression(BOOL bCompressed) { bTemporalCompression = bCompressed; }

  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  // Replaces the format block with a copy of cb bytes at pFormat; FALSE when out of memory.
  BOOL SetFormat(const BYTE* pFormat, ULONG cb);
  // Frees the format block; the format type stays.
  void ResetFormatBuffer();
  // A fresh block of length bytes in place of the old one (its contents are lost); NULL when out of
  // memory.
  BYTE* AllocFormatBuffer(ULONG length);
  // Grows or shrinks the block, keeping the bytes both lengths share; NULL when out of memory, the
  // old block then stays.
  BYTE* ReallocFormatBuffer(ULONG length);

  // Back to a fresh type: no format block, fixed-size samples of size 1.
  void InitMediaType();

  // This type matches a partial one: every GUID that pPartial sets (not GUID_NULL) is equal here,
  // and so is its format block when it has one.
  BOOL MatchesPartial(const CMediaType* pPartial) const;
  // Some of the major type, subtype or format type is GUID_NULL.
  BOOL IsPartiallySpecified() const;

 private:
  void Clear();
};
