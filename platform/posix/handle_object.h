// handle_object.h: the table of kernel objects behind HANDLE values, shared by events and files.
#pragma once

#include <memory>

#include "platform/posix/handle.h"
#include "platform/posix/types.h"

enum class HandleKind { kEvent, kFile };

class HandleObject {
 public:
  explicit HandleObject(HandleKind kind) : m_kind(kind) {}
  virtual ~HandleObject() = default;
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;

  HandleKind Kind() const { return m_kind; }

 private:
  const HandleKind m_kind;
};

// Enters the object in the table and returns its new handle; NULL with ERROR_NOT_ENOUGH_MEMORY set
// when the table cannot grow. Handle values are never reused, so a stale handle stays invalid.
HANDLE InsertHandle(std::shared_ptr<HandleObject> object) noexcept;

// The object behind an open handle, or null. The reference keeps the object alive even if another
// thread closes the handle meanwhile.
std::shared_ptr<HandleObject> FindHandle(HANDLE handle) noexcept;

// The object behind an open handle of Object's kind, or null with ERROR_INVALID_HANDLE set.
template <class Object>
std::shared_ptr<Object> FindHandleOf(HANDLE handle) noexcept {
  std::shared_ptr<HandleObject> object = FindHandle(handle);
  if (!object || object->Kind() != Object::kKind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<Object>(object);
}
