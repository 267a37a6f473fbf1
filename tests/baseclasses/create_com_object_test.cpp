// create_com_object_test.cpp: CreateComObject's one reference for the caller, and what a failed
// construction leaves behind.
#include "baseclasses/create_com_object.h"

#include <gtest/gtest.h>

#include "baseclasses/unknown.h"

namespace {

// Counts its destructions; the constructor reports `outcome` as a constructor of ours does.
class Probe final : public CUnknown, public IUnknown {
 public:
  // Construction completes even when it reports a failure through `result`, so a whole object then
  // exists that CreateComObject has to destroy.
  Probe(HRESULT outcome, int* destroyed, HRESULT* result)
      : CUnknown(TEXT("Probe"), nullptr), m_destroyed(destroyed) {
    *result = outcome;
  }
  ~Probe() override { ++*m_destroyed; }
  // Supplies the IUnknown methods by delegating to the owner, which is the object itself here
  // because the outer pointer given to CUnknown is null.
  DECLARE_IUNKNOWN

 private:
  // Borrowed from the test; the counter has to outlive the object, since the destructor writes to
  // it.
  int* m_destroyed;
};

enum class Make { Succeeds, ReportsFailure, ReturnsNull, Throws };

TEST(CreateComObjectTest, HandsOutOneReferenceOrNothing) {
  const struct {
    const char* name;
    Make make;
    HRESULT expected;
    int destroyedBeforeRelease;
  } kCases[] = {
      {"made", Make::Succeeds, S_OK, 0},
      {"constructor fails", Make::ReportsFailure, E_FAIL, 1},
      {"nothrow new fails", Make::ReturnsNull, E_OUTOFMEMORY, 0},
      {"new throws", Make::Throws, E_OUTOFMEMORY, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    int destroyed = 0;
    Probe* created = reinterpret_cast<Probe*>(&destroyed);  // anything but null: it must be cleared
    HRESULT hr = CreateComObject(&created, [&](HRESULT* result) -> Probe* {
      switch (c.make) {
        case Make::Succeeds:
          return new Probe(S_OK, &destroyed, result);
        case Make::ReportsFailure:
          return new Probe(E_FAIL, &destroyed, result);
        case Make::ReturnsNull:
          return nullptr;
        case Make::Throws:
          throw std::bad_alloc();
      }
      return nullptr;
    });
    EXPECT_EQ(hr, c.expected);
    // Only the constructor that reports failure leaves an object to destroy, hence 1. In the null
    // and throwing cases no Probe was ever constructed, so the count stays 0.
    EXPECT_EQ(destroyed, c.destroyedBeforeRelease);
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(created, nullptr);
      EXPECT_EQ(created->Release(), 0u);  // the caller's reference was the only one
      EXPECT_EQ(destroyed, 1);
    } else {
      EXPECT_EQ(created, nullptr);
    }
  }
}

// The null pointer is cast to Probe** to give the call its object type. The flag proves that the
// argument is refused before the maker runs, so nothing is made that could not be handed out.
TEST(CreateComObjectTest, NoPlaceForTheObjectMakesNone) {
  bool made = false;
  EXPECT_EQ(CreateComObject(static_cast<Probe**>(nullptr),
                            [&](HRESULT*) -> Probe* {
                              made = true;
                              return nullptr;
                            }),
            E_POINTER);
  EXPECT_FALSE(made);
}

}  // namespace
