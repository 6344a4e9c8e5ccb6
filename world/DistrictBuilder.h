#pragma once
#include <string>
#include <vector>

#include "world/BuildJob.h"

namespace vestrel {

class CoastalStreet;
class Transform;

// The builders of the city's blocks and districts, as the world calls them.
// The world decides when a district is needed and where it hangs; the city
// (city/) knows how its buildings, signs and Jongno streets are made. A world
// built without one has the coast, the promenade and the bridge alone, which
// is what a test of the coast by itself wants.
class DistrictBuilder {
public:
    virtual ~DistrictBuilder() = default;
    // The waterfront shops of the scenic coast, under the street's scenic fixtures.
    virtual void BuildShops(CoastalStreet& street) = 0;
    // The Gwangalli course blocks under `district`, as a job the world may
    // spread over frames or run at once.
    virtual BuildJob BuildCourseBlocks(CoastalStreet& street, Transform* district) = 0;
    // The Jongno district, the same way; sets the street's jongno* roots.
    virtual BuildJob BuildJongnoDistrict(CoastalStreet& street) = 0;
    // The textures each of those loads, for decoding ahead on a worker.
    virtual std::vector<std::string> CourseBlockTextures() const { return {}; }
    virtual std::vector<std::string> JongnoDistrictTextures() const { return {}; }
};

}  // namespace vestrel
