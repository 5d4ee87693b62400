#pragma once
#include <cstdint>

namespace velnor {

// Direction of a finger swipe on the play field.
enum class ParmakKaydirmaYonu : int32_t { Yok = 0, Sol = 1, Sag = 2, Yukari = 3, Asagi = 4 };

}  // namespace velnor
