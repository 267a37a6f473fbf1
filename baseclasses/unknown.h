// unknown.h: CBaseObject (the module's live object count), CUnknown (the non-delegating IUnknown
// with aggregation) and DECLARE_IUNKNOWN, which forwards an interface's IUnknown to the owner.
#pragma once

#include <atomic>

#include "platform/com.h"

// Every object of the module counts itself here while it lives; DllCanUnloadNow asks the count.
class CBaseObject {
 public:
  explicit CBaseObject(LPCTSTR pName);
  virtual ~CBaseObject();
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;

  static LONG ObjectsActive() { return m_cObjects.load(); }
  LPCTSTR Name() const { return m_pName; }

 private:
  static std::atomic<LONG> m_cObjects;
  LPCTSTR const m_pName;  // for debugging only; may be NULL
};

// The IUnknown that decides which interfaces an object has and counts its references, whatever
// object owns it. An aggregating outer object holds this one; every other interface of the object
// forwards to the owner (DECLARE_IUNKNOWN).
struct INonDelegatingUnknown {
  virtual STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
  virtual STDMETHODIMP_(ULONG) NonDelegatingAddRef() = 0;
  virtual STDMETHODIMP_(ULONG) NonDelegatingRelease() = 0;

 protected:
  ~INonDelegatingUnknown() = default;
};

// An object that starts with no reference; the first AddRef is its creator's. Release to zero
// deletes it once. Aggregated (pUnk not NULL), the object's interfaces forward to pUnk, and only the
// non-delegating IUnknown, which the outer object keeps, counts the inner object's references.
class CUnknown : public INonDelegatingUnknown, public CBaseObject {
 public:
  CUnknown(LPCTSTR pName, LPUNKNOWN pUnk);
  CUnknown(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT* phr) : CUnknown(pName, pUnk) {}
  ~CUnknown() override = default;

  // The IUnknown every interface forwards to: the aggregating object, or this object's own
  // non-delegating IUnknown.
  LPUNKNOWN GetOwner() const { return m_pUnknown; }

  // Answers IUnknown (with the non-delegating IUnknown); a derived class adds its interfaces and
  // passes the rest on to its base.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

 protected:
  std::atomic<LONG> m_cRef{0};

 private:
  // The non-delegating IUnknown as a real IUnknown, for the outer object and for GetOwner.
  class NonDelegatingIUnknown final : public IUnknown {
   public:
    explicit NonDelegatingIUnknown(CUnknown* object) : m_Object(object) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
      return m_Object->NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return m_Object->NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_Object->NonDelegatingRelease(); }

   private:
    CUnknown* const m_Object;
  };

  NonDelegatingIUnknown m_NonDelegating{this};
  LPUNKNOWN const m_pUnknown;
};

// Hands out pUnk as *ppv with a reference added; pUnk is the interface pointer of the right type
// (a static_cast of this object to it).
HRESULT GetInterface(LPUNKNOWN pUnk, void** ppv);

// In a class that derives from CUnknown and from interfaces: their IUnknown methods go to the owner.
#define DECLARE_IUNKNOWN                                          \
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { \
    return GetOwner()->QueryInterface(riid, ppv);                 \
  }                                                               \
  STDMETHODIMP_(ULONG) AddRef() override {                        \
    return GetOwner()->AddRef();                                  \
  }                                                               \
  STDMETHODIMP_(ULONG) Release() override {                       \
    return GetOwner()->Release();                                 \
  }
