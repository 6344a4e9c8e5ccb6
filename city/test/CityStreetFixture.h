#pragma once
#include "city/CityDistricts.h"
#include "world/test/CoastalStreetFixture.h"
#include "world/test/ShotImages.h"

namespace vestrel {

// The game's street: the coast with the city's blocks and districts in it.
class CityStreetTest : public CoastalStreetTest {
protected:
    CityStreetTest() { city = &CityDistricts::Shared(); }
};

// The game's street in an offscreen shot of W x H.
template <int W, int H>
class CityShotTest : public OffscreenShotTest<W, H> {
protected:
    CityShotTest() { this->city = &CityDistricts::Shared(); }
};

}  // namespace vestrel
