#pragma once
#include <memory>

namespace eng {

// Everything a Ref can point to carries a life token; copies get a fresh one.
class Tracked {
 public:
  Tracked() : life_(std::make_shared<char>(0)) {}
  Tracked(const Tracked&) : life_(std::make_shared<char>(0)) {}
  Tracked& operator=(const Tracked&) { return *this; }
  virtual ~Tracked() = default;
  std::weak_ptr<char> lifeToken() const { return life_; }

 private:
  std::shared_ptr<char> life_;
};

// A weak handle to a scene object or component: null once the target is gone, so a static
// "active instance" field never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* t) : p_(t) {
    if (t) life_ = t->lifeToken();
  }
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return (p_ && !life_.expired()) ? p_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { *this = Ref(); }

 private:
  T* p_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace eng
