#pragma once
#include "controls/OyunButonu.h"

namespace velnor {

// Slide-left play button: turns the ring with Sag.
class ButonSolaKaydir : public KaydirmaButonu<ButonSolaKaydir, ParmakKaydirmaYonu::Sag> {};

}  // namespace velnor
