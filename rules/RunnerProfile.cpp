/*
 * Builds a profile by moving the given strings into its fields, and names the grades. The one
 * value it changes is an empty body base, which becomes "Mina", so BodyBase() of a new profile is
 * never empty.
 */
#include "rules/RunnerProfile.h"

#include <utility>

namespace vestrel {

RunnerProfile::RunnerProfile(std::string id_, std::string displayName_, RunnerGrade grade_, RunnerAccess access_,
                             std::string castingDesign_, std::string cardTitle_, std::string cardPath_,
                             bool playableInSlice_, bool isOta_, std::string bodyBase_, std::string localHeadPath_,
                             std::string localCardPath_, int revision_, std::string localOutfitPath_,
                             RunnerRole role_)
    : id(std::move(id_)),
      displayName(std::move(displayName_)),
      grade(grade_),
      access(access_),
      role(role_),
      castingDesign(std::move(castingDesign_)),
      cardTitle(std::move(cardTitle_)),
      cardPath(std::move(cardPath_)),
      playableInSlice(playableInSlice_),
      isOta(isOta_),
      bodyBase(bodyBase_.empty() ? std::string("Mina") : std::move(bodyBase_)),
      localHeadPath(std::move(localHeadPath_)),
      localCardPath(std::move(localCardPath_)),
      localOutfitPath(std::move(localOutfitPath_)),
      revision(revision_) {}

const char* RunnerProfile::TagOf(RunnerGrade grade) {
    switch (grade) {
        // There is no default case, so a compiler can warn when a grade is added without a tag. R
        // and any value outside the enum leave the switch and get "R".
        case RunnerGrade::SR: return "SR";
        case RunnerGrade::SSR: return "SSR";
        case RunnerGrade::R: break;
    }
    return "R";
}

}  // namespace vestrel
