#include "online/GUI_SkorListesi.h"

namespace velnor {

bool GUI_SkorListesi::OyunSonucu = false;
int32_t GUI_SkorListesi::Puan = 0;
int32_t GUI_SkorListesi::Seviye = 0;
int32_t GUI_SkorListesi::Sure = 0;

}  // namespace velnor
