#pragma once
#include "world/DistrictBuilder.h"

namespace vestrel {

// The city's side of the world's DistrictBuilder: the waterfront shops and
// the Gwangalli blocks from ShopStreet, the Jongno district from its plots,
// gates and furniture. It keeps no state, so one serves every street.
class CityDistricts final : public DistrictBuilder {
public:
    void BuildShops(CoastalStreet& street) override;
    BuildJob BuildCourseBlocks(CoastalStreet& street, Transform* district) override;
    BuildJob BuildJongnoDistrict(CoastalStreet& street) override;
    std::vector<std::string> CourseBlockTextures() const override;
    std::vector<std::string> JongnoDistrictTextures() const override;

    // The one the game and the tests hand to a new street.
    static CityDistricts& Shared();
};

}  // namespace vestrel
