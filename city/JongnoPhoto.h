#pragma once
#include "world/CoastalStreet.h"

namespace vestrel {

// The cells of the 4 x 4 photograph atlas "Jongno/Architecture", row by row
// from the top left.
enum class CoastalStreet::Photo : int {
    Mint, TimberShop, Brick, Fieldstone,
    Giwa, Brackets, DonSign, GwangSign,
    Ashlar, Retail, GreenGlass, Fascia,
    RedDoor, Office, Station, NightOffice,
};

}  // namespace vestrel
