#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace eng {

class Component;

// `c` as a T, or null. A final T is told by its exact type, which costs a fraction of a
// dynamic_cast: the renderers look for their components on every object in every frame.
template <class T, class C>
T* componentAs(C* c) {
  if constexpr (std::is_final_v<std::remove_const_t<T>>)
    return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

// A named scene object with a transform, components and children. Objects are owned by
// their parent (or by the scene, for roots); destroy() defers the deletion to the end of
// the frame, as game code may still touch the object in the frame it was destroyed.
class GameObject : public Tracked {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool on) { activeSelf_ = on; }

  GameObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject& child(int i) const { return *children_.at(static_cast<size_t>(i)); }
  // Direct child by name (active or not), or null.
  GameObject* findChild(const std::string& childName) const;
  // Path of names from the scene root down, joined by "/".
  std::string path() const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren() const {  // self first, then children depth-first
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls every component of this object that answers to `message`; with none, an error
  // line goes to the log. Returns the number of receivers.
  int sendMessage(const std::string& message);

  bool destroyed() const { return destroyed_; }

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend GameObject& instantiate(const GameObject&, GameObject*);
  friend GameObject& createObject(const std::string&, GameObject*);
  void attach(std::unique_ptr<Component> c);
  // Copies the tree with its components, not yet registered; `made` gets the components
  // in tree pre-order.
  static std::unique_ptr<GameObject> cloneTree(const GameObject& src, std::vector<Component*>& made);

  Transform transform_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Creates an object in the current scene, under `parent` when given.
GameObject& createObject(const std::string& name, GameObject* parent = nullptr);
// Deep copy of an object tree with its components. The clone keeps the original's world
// pose and stands under `parent`, or at the scene root. Creation hooks of the cloned
// components run at once. References that components hold are copied as they are.
GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
// Destroys the object (with its children and components) at the end of this frame, or
// after `delay` seconds of game time.
void destroy(GameObject& go, float delay = 0.0f);
// Immediate destruction; only for code that knows nobody touches the object any more.
void destroyImmediate(GameObject& go);
// First active object with that name in the current scene, or null.
GameObject* find(const std::string& name);

}  // namespace eng
