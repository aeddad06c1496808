// Handle: a non-owning reference to an engine object (a scene object or a component). The engine owns
// every object; a handle tests false once its object has been destroyed (the memory is gone, the
// handle stays safe to hold and test). Main thread only, like the objects themselves.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

namespace platform::engine {

class EngineObject;

// Shared by an object and all handles to it; `object` is cleared when the object is destroyed.
struct HandleToken {
  EngineObject* object = nullptr;
};

class HandleBase;

namespace detail {
// The token of a live object (defined with EngineObject).
std::shared_ptr<HandleToken> TokenOf(const EngineObject* object);
// While an object tree is being cloned, handles made by copying are recorded so that the clone can
// point them at the copied objects afterwards (see CloneMap). Null outside a clone.
struct HandleRecorder {
  virtual void Added(HandleBase* handle) = 0;
  virtual void Removed(HandleBase* handle) = 0;

 protected:
  ~HandleRecorder() = default;
};
extern constinit thread_local HandleRecorder* activeHandleRecorder;
}  // namespace detail

// The type-independent part: the shared token.
class HandleBase {
 public:
  // The object, or nullptr once destroyed (or for an empty handle).
  EngineObject* object() const { return token_ ? token_->object : nullptr; }
  // Identity of the referenced object, stable after its destruction (for maps and sets).
  const void* identity() const { return token_.get(); }

 protected:
  HandleBase() = default;
  explicit HandleBase(std::shared_ptr<HandleToken> token) : token_(std::move(token)) {}
  HandleBase(const HandleBase& other) : token_(other.token_) { Record(); }
  HandleBase(HandleBase&& other) noexcept : token_(std::move(other.token_)) { Record(); }
  HandleBase& operator=(const HandleBase& other) {
    token_ = other.token_;
    Record();
    return *this;
  }
  HandleBase& operator=(HandleBase&& other) noexcept {
    token_ = std::move(other.token_);
    Record();
    return *this;
  }
  ~HandleBase() {
    if (detail::activeHandleRecorder) detail::activeHandleRecorder->Removed(this);
  }

  std::shared_ptr<HandleToken> token_;

 private:
  friend class CloneMap;
  void Record() {
    if (detail::activeHandleRecorder) detail::activeHandleRecorder->Added(this);
  }
};

template <class T>
class Handle : public HandleBase {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // From a live object (nullptr gives an empty handle). Implicit so that `Handle<X> h = &x;` reads well.
  Handle(T* object) : HandleBase(object ? detail::TokenOf(object) : nullptr) {}
  Handle(T& object) : HandleBase(detail::TokenOf(&object)) {}
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Handle(const Handle<U>& other)
      : HandleBase(other) {}

  T* get() const {
    EngineObject* o = object();
    return o ? static_cast<T*>(o) : nullptr;
  }
  explicit operator bool() const { return object() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  void reset() { token_.reset(); }

  // Two handles are equal when they refer to the same object (alive or not).
  friend bool operator==(const Handle& a, const Handle& b) { return a.identity() == b.identity(); }
  // A destroyed object's handle equals nullptr, as an empty one does.
  friend bool operator==(const Handle& a, std::nullptr_t) { return !a; }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }
  friend bool operator<(const Handle& a, const Handle& b) {
    return std::less<const void*>()(a.identity(), b.identity());
  }

 private:
  template <class U>
  friend class Handle;
};

}  // namespace platform::engine

template <class T>
struct std::hash<platform::engine::Handle<T>> {
  std::size_t operator()(const platform::engine::Handle<T>& h) const noexcept {
    return std::hash<const void*>()(h.identity());
  }
};
