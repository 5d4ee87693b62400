#pragma once
#include "controls/OyunButonu.h"

namespace velnor {

// Slide-right play button: turns the ring with Sol.
class ButonSagaKaydir : public KaydirmaButonu<ButonSagaKaydir, ParmakKaydirmaYonu::Sol> {};

}  // namespace velnor
