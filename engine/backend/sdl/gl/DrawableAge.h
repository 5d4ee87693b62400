#pragma once

namespace eng::gl {

// How many frames ago the current draw surface's colour buffer was last drawn, as the
// platform promises it before a frame: 0 when it does not say (the frame must be drawn
// whole), 1 when the last frame's picture is still there, n when the picture of n frames ago
// is. Needs a current context.
// `depthKept`: whether its depth buffer is kept through a swap too (only a pbuffer's is).
int drawableAge(bool* depthKept = nullptr);

}  // namespace eng::gl
