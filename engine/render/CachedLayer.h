#pragma once
#include "engine/core/Component.h"

namespace eng {

// Marks a subtree that changes only now and then (a board between moves): its opaque meshes
// are drawn once, together with the backdrop, into a layer the renderer keeps, and drawn
// again only in frames where one of them moved or changed its look. Everything else is drawn
// over that layer each frame, hidden behind it where it lies behind. A renderer that keeps no
// layers draws the subtree like any other.
class CachedLayer final : public ComponentOf<CachedLayer> {};

}  // namespace eng
