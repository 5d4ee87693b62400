/*
 * Builds, copies, searches and removes the scene's object tree. A parent owns its children and the
 * engine owns the roots; parent_ and go_ are plain back pointers, set whenever ownership is handed
 * over. New components go through the engine in two steps, registerComponent and then
 * awakeOrQueue, whether they come from attach() or from instantiate(), which copies a tree
 * silently with cloneTree() and announces it afterwards.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

GameObject::~GameObject() {
  // Children first, then our components, so nothing below us points at a dead parent.
  children_.clear();
  components_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->activeSelf_) return false;
  return true;
}

// Looks at direct children only and includes inactive ones, unlike find().
GameObject* GameObject::findChild(const std::string& childName) const {
  for (auto& c : children_)
    if (c->name == childName) return c.get();
  return nullptr;
}

std::string GameObject::path() const {
  std::string p = name;
  for (const GameObject* g = parent_; g; g = g->parent_) p = g->name + "/" + p;
  return p;
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  // Set before awakeOrQueue, which may run awake() at once, and that hook may ask for
  // gameObject().
  ref.go_ = this;
  components_.push_back(std::move(c));
  auto& e = Engine::instance();
  e.registerComponent(ref);
  e.awakeOrQueue(ref);
}

int GameObject::sendMessage(const std::string& message) {
  int n = 0;
  // Receivers may add components; walk by index over the ones present now.
  size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Ref<Component> c(components_[i].get());
    if (c && c->onMessage(message)) ++n;
  }
  if (n == 0) log("SendMessage " + message + " has no receiver! (" + path() + ")");
  return n;
}

GameObject& createObject(const std::string& name, GameObject* parent) {
  auto go = std::make_unique<GameObject>(name);
  if (parent) {
    GameObject& ref = *go;
    go->parent_ = parent;
    parent->children_.push_back(std::move(go));
    return ref;
  }
  return Engine::instance().adoptRoot(std::move(go));
}

std::unique_ptr<GameObject> GameObject::cloneTree(const GameObject& src, std::vector<Component*>& made) {
  auto go = std::make_unique<GameObject>(src.name);
  go->setActive(src.activeSelf());
  auto& t = go->transform();
  t.setLocalPosition(src.transform().localPosition());
  t.setLocalRotation(src.transform().localRotation());
  t.setLocalScale(src.transform().localScale());
  for (auto& c : src.components_) {
    auto copy = c->cloneComponent();
    // Set directly rather than through attach(), so nothing is registered or woken while the tree
    // is incomplete. `made` lists an object's components before those of its children.
    copy->go_ = go.get();
    made.push_back(copy.get());
    go->components_.push_back(std::move(copy));
  }
  for (auto& child : src.children_) {
    auto ch = cloneTree(*child, made);
    ch->parent_ = go.get();
    go->children_.push_back(std::move(ch));
  }
  return go;
}

GameObject& instantiate(const GameObject& original, GameObject* parent) {
  auto& e = Engine::instance();
  glm::vec3 wp = original.transform().position();
  glm::quat wr = original.transform().rotation();
  // The whole tree first (copied before it is placed, as `parent` may lie inside the
  // original), so that creation hooks see complete children.
  std::vector<Component*> made;
  auto root = GameObject::cloneTree(original, made);
  GameObject& clone = *root;
  if (parent) {
    root->parent_ = parent;
    parent->children_.push_back(std::move(root));
  } else {
    e.adoptRoot(std::move(root));
  }
  // Written after the parent is set, so the clone keeps the original's world pose and its local
  // one is worked out again: from x = 5 under an unrotated, unscaled parent at 2, local x becomes
  // 3. Scale stays the copied local value.
  clone.transform().setPosition(wp);
  clone.transform().setRotation(wr);
  // Registered in tree order; creation hooks run now (or after the scene build).
  for (Component* c : made) e.registerComponent(*c);
  // All clones are registered before the first hook, so an awake() that searches the components
  // finds the rest of the tree.
  for (Component* c : made) e.awakeOrQueue(*c);
  return clone;
}

void destroy(GameObject& go, float delay) { Engine::instance().scheduleDestroy(go, delay); }
void destroyImmediate(GameObject& go) { Engine::instance().destroyNow(go); }

namespace {
// Depth first, parent before children; an inactive or destroyed object ends the search of its
// subtree, so nothing below it is found.
GameObject* findIn(GameObject& g, const std::string& name) {
  if (!g.activeSelf() || g.destroyed()) return nullptr;
  if (g.name == name) return &g;
  for (int i = 0; i < g.childCount(); ++i)
    if (auto* f = findIn(g.child(i), name)) return f;
  return nullptr;
}
}  // namespace

GameObject* find(const std::string& name) {
  for (auto& r : Engine::instance().roots())
    if (auto* f = findIn(*r, name)) return f;
  return nullptr;
}

}  // namespace eng
