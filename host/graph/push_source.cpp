// push_source.cpp: the push source filter: owns its generator and its one output pin.
#include "host/graph/push_source.h"

#include <new>

#include "baseclasses/create_com_object.h"

namespace znsshot::graph {
namespace {

// {6C1F5E0A-2B47-4E0B-9D3A-5A1C7E40B101}
constexpr CLSID kPushSourceClassId = {
    0x6c1f5e0a, 0x2b47, 0x4e0b, {0x9d, 0x3a, 0x5a, 0x1c, 0x7e, 0x40, 0xb1, 0x01}};

}  // namespace

HRESULT PushSource::Create(std::unique_ptr<FrameGenerator> generator, PushSource** source) {
  if (source == nullptr) return E_POINTER;
  *source = nullptr;
  if (!generator) return E_INVALIDARG;
  return CreateComObject(source, [&generator](HRESULT* result) {
    return new (std::nothrow) PushSource(std::move(generator), result);
  });
}

PushSource::PushSource(std::unique_ptr<FrameGenerator> generator, HRESULT* result)
    : CBaseFilter(TEXT("PushSource"), nullptr, &m_filterLock, kPushSourceClassId),
      m_generator(std::move(generator)) {
  // The pin only borrows the generator, which the filter owns and has already stored by the time
  // this body runs.
  m_pin.reset(new (std::nothrow) PushSourcePin(this, &m_filterLock, m_generator.get(), result));
  // A failure already reported is kept rather than overwritten.
  if (!m_pin && SUCCEEDED(*result)) *result = E_OUTOFMEMORY;
}

PushSource::~PushSource() = default;

int PushSource::GetPinCount() {
  // Zero if the pin could not be allocated; Create then returns the failure instead of the filter.
  return m_pin ? 1 : 0;
}

CBasePin* PushSource::GetPin(int index) {
  return index == 0 ? m_pin.get() : nullptr;
}

}  // namespace znsshot::graph
