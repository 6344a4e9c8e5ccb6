/*
 * Holds the data of one idol, set once by the constructor and read through getters. RunnerCatalog
 * stores these profiles by value and replaces a whole one on update, and the grade tag and badged
 * name are built from the fields on request.
 */
#pragma once
#include <string>

namespace vestrel {

enum class RunnerGrade { R, SR, SSR };
enum class RunnerAccess { FreeStarter, Unlockable, Featured };
enum class RunnerRole { Striker, Defender, Healer };

// One playable idol. Immutable once built: the roster replaces a downloaded
// runner's profile as a whole when it is updated.
class RunnerProfile {
public:
    // The role is the last parameter although its field sits next to the grade, and many
    // neighbouring parameters are strings, so a swapped pair still compiles.
    RunnerProfile(std::string id, std::string displayName, RunnerGrade grade, RunnerAccess access,
                  std::string castingDesign, std::string cardTitle, std::string cardPath, bool playableInSlice,
                  bool isOta, std::string bodyBase, std::string localHeadPath, std::string localCardPath,
                  int revision, std::string localOutfitPath, RunnerRole role);

    // The string getters return references into this object. Copy the text if it must outlive the
    // profile or stay the same when the roster entry is replaced.
    const std::string& Id() const { return id; }
    const std::string& DisplayName() const { return displayName; }
    RunnerGrade Grade() const { return grade; }
    RunnerAccess Access() const { return access; }
    RunnerRole Role() const { return role; }
    const std::string& CastingDesign() const { return castingDesign; }
    const std::string& CardTitle() const { return cardTitle; }
    const std::string& CardPath() const { return cardPath; }
    bool PlayableInSlice() const { return playableInSlice; }
    bool IsOta() const { return isOta; }
    const std::string& BodyBase() const { return bodyBase; }
    const std::string& LocalHeadPath() const { return localHeadPath; }
    const std::string& LocalCardPath() const { return localCardPath; }
    const std::string& LocalOutfitPath() const { return localOutfitPath; }
    int Revision() const { return revision; }

    std::string GradeTag() const { return TagOf(grade); }
    // Built anew on each call: Noir with grade SR gives "Noir [SR]".
    std::string BadgedName() const { return displayName + " [" + GradeTag() + "]"; }

    static const char* TagOf(RunnerGrade grade);

private:
    // Key for roster lookups; RunnerCatalog refuses a profile without one.
    std::string id;
    std::string displayName;
    RunnerGrade grade;
    RunnerAccess access;
    RunnerRole role;
    std::string castingDesign;
    std::string cardTitle;
    std::string cardPath;
    bool playableInSlice;
    bool isOta;
    std::string bodyBase;
    std::string localHeadPath;
    std::string localCardPath;
    std::string localOutfitPath;
    int revision;
};

}  // namespace vestrel
