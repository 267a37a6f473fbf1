// unknown_test.cpp: CUnknown's reference counting, interface answers and aggregation.
#include "baseclasses/unknown.h"

#include <gtest/gtest.h>

#include "platform/com_ptr.h"

namespace {

// The three identifiers differ in their first field alone. TwoFaced has no answer of its own for
// the third, so a query for it runs on to the base class.
constexpr GUID IID_ITestA = {0x5e1a0001, 0x1111, 0x4a4a, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
constexpr GUID IID_ITestB = {0x5e1a0002, 0x1111, 0x4a4a, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
constexpr GUID IID_INotThere = {0x5e1a0003, 0x1111, 0x4a4a, {0x80, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};

struct ITestA : public IUnknown {
  virtual int STDMETHODCALLTYPE A() = 0;
};
struct ITestB : public IUnknown {
  virtual int STDMETHODCALLTYPE B() = 0;
};

// An object with two interfaces that counts its destructions.
class TwoFaced final : public CUnknown, public ITestA, public ITestB {
 public:
  // A null pUnk makes the object its own owner; otherwise the given object is the owner.
  // Construction leaves the count at zero, so a creator must add the first reference itself.
  TwoFaced(LPUNKNOWN pUnk, int* destroyed) : CUnknown(TEXT("TwoFaced"), pUnk), m_destroyed(destroyed) {}
  ~TwoFaced() override {
    // Counted before the self-touch below, so a second run of the destructor would show as 2 in
    // the test's counter.
    ++*m_destroyed;
    // A destructor that passes its own interface around must not end the object twice.
    if (m_selfTouchOnDestroy) {
      // If the count stood at zero here, this pair would take it to one and back to zero, the very
      // condition on which a release deletes.
      static_cast<ITestA*>(this)->AddRef();
      static_cast<ITestA*>(this)->Release();
    }
  }

  // Supplies one QueryInterface, AddRef and Release for both interface bases, each forwarding to
  // GetOwner(). In an aggregate, calls through ITestA or ITestB therefore land on the outer
  // object.
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // The cast picks the base whose vtable the caller expects: ITestA and ITestB are separate
    // IUnknown bases at different addresses.
    if (IsEqualIID(riid, IID_ITestA)) return GetInterface(static_cast<ITestA*>(this), ppv);
    if (IsEqualIID(riid, IID_ITestB)) return GetInterface(static_cast<ITestB*>(this), ppv);
    // IUnknown ends up here too, so the object has a single identity pointer whichever interface
    // was asked.
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  int STDMETHODCALLTYPE A() override { return 1; }
  int STDMETHODCALLTYPE B() override { return 2; }

  LONG References() const { return m_cRef; }
  bool m_selfTouchOnDestroy = false;

 private:
  // Points at a variable of the test, which must outlive the object so that it can be read after
  // the deletion.
  int* const m_destroyed;
};

// A plain COM object that aggregates a TwoFaced and hands out its interfaces as its own.
class Outer final : public IUnknown {
 public:
  explicit Outer(int* innerDestroyed, int* outerDestroyed) : m_outerDestroyed(outerDestroyed) {
    m_inner = new TwoFaced(this, innerDestroyed);
    // The plain QueryInterface would go to the outer object. This call yields the inner object's
    // own IUnknown and with it the reference that keeps the inner object alive.
    m_inner->NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_innerUnknown));
  }
  ~Outer() {
    // Gives back the reference taken in the constructor, so the inner object ends before the outer
    // one is counted as destroyed.
    m_innerUnknown->Release();
    ++*m_outerDestroyed;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Answered here because forwarding it would hand out the inner object's identity instead of
    // the outer one's.
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    // The reference for a forwarded answer is added through the returned interface, which
    // delegates, so it raises the outer count and not the inner one.
    return m_innerUnknown->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_cRef); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied first, since the member is gone once the object has deleted itself.
    LONG count = --m_cRef;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

  LONG m_cRef = 1;
  // Holds no reference of its own; it stays valid as long as m_innerUnknown is held.
  TwoFaced* m_inner = nullptr;
  IUnknown* m_innerUnknown = nullptr;

 private:
  int* const m_outerDestroyed;
};

// What every COM object owes: one identity, E_POINTER for no out-pointer, NULL with E_NOINTERFACE.
TEST(CUnknownTest, AnswersItsInterfacesWithOneIdentity) {
  int destroyed = 0;
  auto* object = new TwoFaced(nullptr, &destroyed);
  object->NonDelegatingAddRef();

  ComPtr<ITestA> a;
  ComPtr<ITestB> b;
  ASSERT_EQ(S_OK, object->GetOwner()->QueryInterface(IID_ITestA, a.OutVoid()));
  ASSERT_EQ(S_OK, a->QueryInterface(IID_ITestB, b.OutVoid()));
  EXPECT_EQ(2, b->B());

  ComPtr<IUnknown> fromA;
  ComPtr<IUnknown> fromB;
  ASSERT_EQ(S_OK, a->QueryInterface(IID_IUnknown, fromA.OutVoid()));
  ASSERT_EQ(S_OK, b->QueryInterface(IID_IUnknown, fromB.OutVoid()));
  EXPECT_EQ(fromA.Get(), fromB.Get());
  EXPECT_EQ(fromA.Get(), object->GetOwner());

  EXPECT_EQ(E_POINTER, a->QueryInterface(IID_ITestB, nullptr));
  // A non-null start value, so that finding nullptr afterwards proves the failed query wrote to
  // it.
  void* missing = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(E_NOINTERFACE, a->QueryInterface(IID_INotThere, &missing));
  EXPECT_EQ(nullptr, missing);

  EXPECT_EQ(5, object->References());  // the creator's, a, b, fromA, fromB
  a.Reset();
  b.Reset();
  fromA.Reset();
  fromB.Reset();
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(0u, object->NonDelegatingRelease());
  EXPECT_EQ(1, destroyed);
}

TEST(CUnknownTest, LiveObjectsAreCountedUntilDestroyed) {
  // The number of live objects is shared by the whole process, so the test compares against its
  // value at the start.
  const LONG before = CBaseObject::ObjectsActive();
  int destroyed = 0;
  auto* object = new TwoFaced(nullptr, &destroyed);
  object->NonDelegatingAddRef();
  EXPECT_EQ(before + 1, CBaseObject::ObjectsActive());
  // Without aggregation the owner is the object itself, so this drops the one reference added
  // above and destroys it.
  object->GetOwner()->Release();
  EXPECT_EQ(before, CBaseObject::ObjectsActive());
}

TEST(CUnknownTest, DestructorThatTouchesItsOwnReferencesRunsOnce) {
  int destroyed = 0;
  auto* object = new TwoFaced(nullptr, &destroyed);
  object->m_selfTouchOnDestroy = true;
  object->NonDelegatingAddRef();
  object->NonDelegatingRelease();
  EXPECT_EQ(1, destroyed);
}

TEST(CUnknownAggregationTest, InnerInterfacesSpeakForTheOuterObject) {
  int innerDestroyed = 0;
  int outerDestroyed = 0;
  auto* outer = new Outer(&innerDestroyed, &outerDestroyed);
  ASSERT_NE(nullptr, outer->m_innerUnknown);
  EXPECT_EQ(static_cast<IUnknown*>(outer), outer->m_inner->GetOwner());

  // Through the outer object, every inner interface; through them, the outer identity and count.
  ComPtr<ITestA> a;
  ASSERT_EQ(S_OK, outer->QueryInterface(IID_ITestA, a.OutVoid()));
  EXPECT_EQ(2, outer->m_cRef);
  // Read while a is held, so the comparison below shows that b's reference went to the outer
  // count, from 2 to 3, and left this one alone.
  const LONG innerCount = outer->m_inner->References();
  ComPtr<ITestB> b;
  ASSERT_EQ(S_OK, a->QueryInterface(IID_ITestB, b.OutVoid()));
  EXPECT_EQ(3, outer->m_cRef);
  EXPECT_EQ(innerCount, outer->m_inner->References());

  ComPtr<IUnknown> identity;
  ASSERT_EQ(S_OK, b->QueryInterface(IID_IUnknown, identity.OutVoid()));
  EXPECT_EQ(static_cast<IUnknown*>(outer), identity.Get());
  identity.Reset();

  // The outer object's own IUnknown is not the inner one's.
  EXPECT_NE(outer->m_innerUnknown, static_cast<IUnknown*>(outer));

  a.Reset();
  b.Reset();
  EXPECT_EQ(0, innerDestroyed);
  // The last reference after a, b and identity are gone. It deletes the outer object, whose
  // destructor ends the inner one; neither pointer may be used afterwards.
  outer->Release();
  EXPECT_EQ(1, innerDestroyed);
  EXPECT_EQ(1, outerDestroyed);
}

}  // namespace
