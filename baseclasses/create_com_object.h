// create_com_object.h: CreateComObject, the one way an object of ours is made and handed out.
#pragma once

#include <new>

#include "platform/com.h"

// Makes an object through make(HRESULT* result), which returns the new object (or null when out of
// memory) and may report a constructor's failure through result. The object starts with no
// reference (CUnknown): on success *created holds the first, for the caller; a failure deletes the
// object again and leaves *created null. make is a lambda in the class's own Create, so that the
// constructor can stay private.
template <typename T, typename Make>
HRESULT CreateComObject(T** created, Make make) noexcept {
  if (created == nullptr) return E_POINTER;
  *created = nullptr;
  HRESULT hr = S_OK;
  T* object = nullptr;
  try {
    object = make(&hr);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  object->AddRef();
  if (FAILED(hr)) {
    object->Release();
    return hr;
  }
  *created = object;
  return S_OK;
}
