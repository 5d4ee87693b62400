#pragma once
#include <cstddef>

namespace eng::sdl {

// Gives freed heap back to the system. malloc returns only the top of its heap by itself; pages
// freed in the middle (what start-up decoded, what a closed screen held, the driver's shader
// compiler's working memory) stay resident until trimmed. A trim walks every arena (about
// 0.3 ms), so it runs once after the first frames and then only when enough more heap lies
// free than after the last one, looked at once a second.
class HeapTrim {
 public:
  void frame(long long frame);

 private:
  size_t freeAfterTrim_ = 0;
};

}  // namespace eng::sdl
