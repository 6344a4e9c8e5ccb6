/*
 * Builds the coast once and then switches the world between the scenic course, the Gwangalli
 * district and the Jongno district. ShowCourse is the centre: it sets the atmosphere, reflection
 * and ambient light in the shared RenderSettings, shows one set of scenery, hides the others, and
 * puts the start, finish and hurdles where the course wants them. The two districts are built as
 * jobs in slices. PrepareAhead can work through such a job in small time budgets beforehand, and
 * ShowCourse finishes whatever is left of it. ShowHomeScenery reuses that switch and then takes
 * the race props away.
 */
#include "world/CoastalStreet.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture2D.h"
#include "rules/GwangalliCourse.h"
#include "rules/StageTrackCatalog.h"
#include "world/BatchObject.h"
#include "world/CoastWalk.h"
#include "world/DistrictBuilder.h"
#include "world/HarbourSets.h"
#include "world/Lookout.h"
#include "world/Promenade.h"
#include "world/SuspensionBridge.h"

namespace vestrel {
namespace {

void Show(Transform* t, bool shown) {
    if (t) t->gameObject()->SetActive(shown);
}

}  // namespace

CoastalStreet::CoastalStreet(Transform* root, std::shared_ptr<Material> surface, DistrictBuilder* city)
    : root(root), city(city) {
    this->surface = std::move(surface);
    scenicFixtures = GameObject::Create("Scenic coast fixtures", root)->transform();
    outerBlocks = GameObject::Create("Shared outer waterfront blocks", root)->transform();
    BuildCoast();
    // CopyHurdle clones this rail for the district, so it has to exist before a district is begun.
    scenicRail = BuildRail();
    scenicStartStripe = PaintStripe("Start stripe", 0, 0.22f, concrete);
    BuildCourseFurniture();
    std::array<MeshRenderer*, 2> restPlaques{};
    scenicRestArea = BuildMeetingPoint(scenicFixtures, "Seafront rest area", restPlaques);
    scenicRestArea->SetLocalPosition({0, 0, 174});
    NameMeetingPoint(restPlaques, "Seafront Rest Area");
    if (!root) return;
    // Taken last, so the list holds what the builders above put directly under the root. The
    // districts are made later and are not in it, which is why ShowCourse switches them
    // separately.
    for (int i = 0; i < root->childCount(); ++i)
        if (Transform* child = root->GetChild(i); child != scenicFixtures)
            gwangalliBackdrop.push_back(child->gameObject());
}

// The order matters where one builder reads what another made: the shop
// street copies the sky's textures into its windows, so the sky comes first.
void CoastalStreet::BuildCoast() {
    CoastWalk walk(*this, root);
    walk.BuildWalk();
    walk.BuildShore();
    Promenade(*this, root).BuildPromenade(LoadGwanganGeo().boulevardLampSpacing);
    Lookout lookout(*this, root);
    lookout.BuildLookout();
    lookout.BuildPaddleRack();
    lookout.BuildSwimMarkers();
    BuildDuskSky();
    if (city) city->BuildShops(*this);
    SuspensionBridge(BridgeSite{root, surface, &tint}).BuildBridge();
    lookout.BuildBridgeLamps();
}

void CoastalStreet::BuildDuskSky() {
    Shader* shader = Shader::Find("Coast/SunsetSky");
    if (!shader) return;  // Shader::Find has warned; the scene keeps its sky
    auto sky = std::make_shared<Material>(shader);
    sky->name = "Coast dusk sky";
    if (auto tex = Texture2D::Load("Coast/EveningSky")) sky->SetTexture("_SkyTex", tex);
    if (auto tex = Texture2D::Load("Coast/Horizon")) sky->SetTexture("_HorizonTex", tex);
    // The first ShowCourse saves this sky through CaptureGwangalliAtmosphere, and the Jongno night
    // sky is made as a copy of the saved one.
    RenderSettings::Current().skybox = sky;
}

void CoastalStreet::Place(Transform* prop, const CoursePose& pose, float yaw) {
    if (!prop) return;
    // The yaw is multiplied on the right, so it turns the prop within the pose's own frame: 90
    // means a quarter turn from the street's heading, whichever way the street runs.
    prop->SetLocalPositionAndRotation(pose.position, pose.rotation * Quaternion::Euler(0, yaw, 0));
}

Transform* CoastalStreet::ActiveEncounterStage(const GwangalliCourse* course) const {
    // The result can be null while no district has been begun; EnsureCourseSpeedMarkers then falls
    // back to the root.
    if (course && course->IsJongno() && jongnoDistrict) return jongnoDistrict;
    return district;
}

void CoastalStreet::ShowCourse(const GwangalliCourse& course, const StageTrackInfo* stageTrack) {
    // Set first, because EnsureCourseSpeedMarkers further down compares this track's id with that
    // of the set it already has.
    activeStageTrack = stageTrack ? stageTrack : StageTrackCatalog::DefaultTrackForCourse(&course);
    bool jongno = course.IsJongno();
    // Comes before the ambient light is chosen: for Jongno it sets the mode and colours that stay,
    // while for the other courses ApplyBusanProbe then changes the mode to the probe.
    ApplyAtmosphere(jongno);
    for (GameObject* backdrop : gwangalliBackdrop)
        if (backdrop) backdrop->SetActive(!jongno);

    RenderSettings& scene = RenderSettings::Current();
    scene.defaultReflectionMode = DefaultReflectionMode::Custom;
    if (jongno) {
        scene.customReflection = EnsureJongnoNightCubemap();
        scene.reflectionIntensity = 0.95f;
        Show(scenicFixtures, false);
        Show(district, false);
        ShowJongnoCourse(course);
        EnsureCourseSpeedMarkers(&course, true);
        return;
    }
    bool scenic = course.IsScenic();
    scene.customReflection = BusanReflection(scenic);
    scene.reflectionIntensity = 0.86f;
    if (!ApplyBusanProbe(scenic)) return;

    Show(jongnoDistrict, false);
    if (inlandRelief) inlandRelief->SetLocalScale(Vector3::one * (scenic ? 1.0f : 1.65f));
    Show(scenicFixtures, scenic);
    if (scenic) {
        Show(scenicStartStripe, true);
        Show(scenicRail, true);
        Show(scenicRestArea, true);
        Show(speedMarkersRoot, false);
        // The scenic course never needs the district, nor one still being built ahead (hidden).
        if (!district || districtJob.Pending()) return;
    }
    // A scenic course gets this far only when the district is already complete, so nothing is
    // built for it and the next line just hides the district.
    EnsureDistrict();
    Show(district, !scenic);
    if (scenic) return;
    // The props exist only after the district's last step, so EnsureDistrict has to come first.
    // The markers then take the district as their parent.
    PlaceDistrictProps(course);
    EnsureCourseSpeedMarkers(&course, false);
}

std::shared_ptr<Cubemap> CoastalStreet::BusanReflection(bool scenic) {
    // A missing cubemap leaves the scene without one; it is looked for again next time.
    std::shared_ptr<Cubemap>& cached = scenic ? promenadeReflection : districtReflection;
    if (!cached) cached = Cubemap::Load(scenic ? "Coast/PromenadeReflection" : "Coast/DistrictReflection");
    return cached;
}

bool CoastalStreet::ApplyBusanProbe(bool scenic) {
    std::optional<SphericalHarmonicsL2>& cached = scenic ? promenadeLight : districtLight;
    if (!cached) {
        try {
            cached = LoadIrradiance(scenic ? "Promenade" : "District");
        } catch (const InvalidDataError& e) {
            // The run goes on in the light the scene had; the next switch tries again.
            Log::Warning(std::string(e.what()) + ": the course keeps the previous ambient light");
            return false;
        }
    }
    RenderSettings& scene = RenderSettings::Current();
    scene.ambientMode = AmbientMode::Custom;
    scene.ambientProbe = *cached;
    return true;
}

void CoastalStreet::EnsureDistrict() {
    // A district begun by PrepareAhead is no longer null here, so its job is kept and Finish runs
    // only the rest of it. Starting a new job would build a second district.
    if (!district) districtJob = DistrictSteps();
    districtJob.Finish();
}

BuildJob CoastalStreet::DistrictSteps() {
    district = GameObject::Create("Gwangalli district", root)->transform();
    // Each slice of the blocks is passed on as one slice of this job. The start, finish and
    // hurdles follow the last of them, so during a first build those fields are still null while
    // the job is pending.
    if (city)
        for (BuildJob blocks = city->BuildCourseBlocks(*this, district); blocks.Step();) co_yield NextSlice;
    startLine = CourseStart();
    finishLine = BuildMeetingPoint(district, "District finish", destinationPlaques);
    firstHurdle = CopyHurdle(district);
    secondHurdle = CopyHurdle(district);
}

void CoastalStreet::PrepareAhead(const GwangalliCourse& course, double budgetSeconds) {
    if (!buildsAhead || !city) return;
    if (course.Id() != preparedCourse) {
        preparedCourse = course.Id();
        // What an earlier course's preparation decoded and nothing took.
        if (preparation.Pending()) Texture2D::DropPrefetched();
        // Replacing the preparation does not lose a half-built district. That job lives in
        // districtJob or jongnoJob, where a later preparation or ShowCourse picks it up.
        preparation = PreparationSteps(course);
    }
    if (!preparation.Pending()) return;
    const double start = Clock::MonotonicSeconds();
    // The step is taken before the clock is read, so a call does at least one slice even on a
    // budget of zero, and it can overrun by the length of its last slice. Waiting ends the call
    // while textures are still decoding, instead of spinning through the budget.
    while (preparation.Step() && !preparation.Waiting() && Clock::MonotonicSeconds() - start < budgetSeconds) {
    }
}

// The district's textures decode on a worker while the reflection and
// light load; the build waits for them, then runs. A district begun here is
// hidden from its first slice: the course on show keeps its own scenery
// until the switch.
BuildJob CoastalStreet::PreparationSteps(GwangalliCourse course) {
    // The course is a parameter by value because the coroutine lives on between slices; a
    // reference could be left pointing at an object the caller no longer has.
    const bool jongno = course.IsJongno();
    if (!jongno && course.IsScenic()) co_return;
    if (jongno ? !jongnoDistrict : !district) {
        Texture2D::Prefetch(jongno ? city->JongnoDistrictTextures() : city->CourseBlockTextures());
        co_yield NextSlice;
    }
    if (jongno) {
        EnsureJongnoNightCubemap();
    } else {
        BusanReflection(false);
        co_yield NextSlice;
        if (!districtLight) {
            // A probe that cannot be read is left to the switch, which says so.
            try {
                districtLight = LoadIrradiance("District");
            } catch (const InvalidDataError&) {
            }
        }
    }
    co_yield NextSlice;
    while (!Texture2D::PrefetchIdle()) co_yield NextFrame;
    // A reference to the member and not a copy of the pointer: the first step of the build fills
    // the member, and Show needs that new value to hide it.
    Transform*& built = jongno ? jongnoDistrict : district;
    BuildJob& job = jongno ? jongnoJob : districtJob;
    if (!built) {
        job = jongno ? city->BuildJongnoDistrict(*this) : DistrictSteps();
        job.Step();
        Show(built, false);
        co_yield NextSlice;
    }
    while (job.Step()) co_yield NextSlice;
    Texture2D::DropPrefetched();
}

Transform* CoastalStreet::CopyHurdle(Transform* parent) { return BatchObject::Copy(scenicRail, parent); }

void CoastalStreet::PlaceDistrictProps(const GwangalliCourse& course) {
    Show(startLine, true);
    Show(finishLine, true);
    Place(startLine, course.At(0, 0), 0);
    Place(finishLine, course.At(course.Length(), 0), 0);

    if (destinationPlaques[0]) {
        const std::string& to = course.To();
        float x = to == "Rescue Steps" ? 3.4f : to == "South Beach" ? -6.9f : 6.9f;
        float y = to == "Rescue Steps" ? 0 : 0.055f;
        float z = to == "Market Arcade" ? 6.f : 0.f;
        // Market Arcade gives {6.9, 0.055, 6}, South Beach {-6.9, 0.055, 0} and Rescue Steps {3.4,
        // 0, 0}; other names get {6.9, 0.055, 0}.
        destinationPlaques[0]->transform()->parent()->SetLocalPosition({x, y, z});
    }
    NameMeetingPoint(destinationPlaques, course.To());

    // A harbour course shows its own stage in place of both hurdles. For the rest, the same two
    // hurdles are moved to each course's rails.
    bool harbour = ShowHarbourStage(course);
    Show(firstHurdle, !harbour);
    bool second = !harbour && course.SecondRail() > 0;
    Show(secondHurdle, second);
    if (!harbour) Place(firstHurdle, course.At(course.Rail(), 0), 90);
    if (second) Place(secondHurdle, course.At(course.SecondRail(), 0), 90);
}

Transform* CoastalStreet::CourseStart() { return BuildStartLine(district, "District start"); }

Transform* CoastalStreet::BuildStartLine(Transform* parent, std::string name) {
    Transform* start = GameObject::Create(std::move(name), parent)->transform();
    // The stripe is 0.014 thick around a height of 0.008, so it lies between 0.001 and 0.015, just
    // above the ground. With its collider off nothing can catch on it.
    Transform* line = Piece(start, PrimitiveType::Cube, "Line", {0, 0.008f, 0}, {6.8f, 0.014f, 0.28f}, Color::white);
    if (auto* collider = line->gameObject()->GetComponent<Collider>()) collider->SetEnabled(false);
    // Paint-thin on the ground: it casts no shadow worth a draw.
    if (auto* renderer = line->gameObject()->GetComponent<MeshRenderer>())
        renderer->shadowCastingMode = ShadowCastingMode::Off;
    return start;
}

bool CoastalStreet::ShowHarbourStage(const GwangalliCourse& course) {
    bool net = course.Id() == "07-16";
    // The sets are children of the district, which must exist by now. Both flags are worked out on
    // each call, so going from one harbour course to the other hides the first set.
    bool rescue = course.Id() == "07-17";
    // Each set is built the first time its course is shown.
    if (net && !netLoft) netLoft = HarbourSets(*this, district).BuildHarbourStage(course, true);
    if (rescue && !rescueSteps) rescueSteps = HarbourSets(*this, district).BuildHarbourStage(course, false);
    Show(netLoft, net);
    Show(rescueSteps, rescue);
    return net || rescue;
}

void CoastalStreet::ShowJongnoCourse(const GwangalliCourse& course) {
    // Works like EnsureDistrict: a build begun ahead is completed, not restarted. Without a city
    // there is nothing to start, and Show and Place skip the null props.
    if (!jongnoDistrict && city) jongnoJob = city->BuildJongnoDistrict(*this);
    jongnoJob.Finish();
    Show(jongnoDistrict, true);
    Show(donhwamun, course.Id() == "jn-01");
    Show(gwanghwamun, course.Id() != "jn-01");
    Show(jongnoStartLine, true);
    Show(jongnoFinishLine, true);
    Place(jongnoStartLine, course.At(0, 0), 0);
    Place(jongnoFinishLine, course.At(course.Length(), 0), 0);
    if (jongnoDestinationPlaques[0]) jongnoDestinationPlaques[0]->transform()->parent()->SetLocalPosition({6.9f, 0.055f, 0});

    // The Jongno plaque atlas is one column of three rows, counted from the bottom.
    int row = course.Id() == "jn-01" ? 2 : course.Id() == "jn-02" ? 1 : 0;
    MaterialPropertyBlock cell;
    // The first pair scales the texture coordinates and the second offsets them. Row 2 covers
    // 0.6682 to 0.9982, just inside the top third, so the neighbouring row does not bleed in. A
    // property block changes these renderers only and leaves the material they share alone.
    cell.SetVector("_BaseMap_ST", {0.996f, 0.33f, 0.002f, row / 3.0f + 0.0015f});
    for (MeshRenderer* plaque : jongnoDestinationPlaques)
        if (plaque) plaque->SetPropertyBlock(cell);

    Show(jongnoFirstHurdle, true);
    bool second = course.SecondRail() > 0;
    Show(jongnoSecondHurdle, second);
    Place(jongnoFirstHurdle, course.At(course.Rail(), 0), 90);
    if (second) Place(jongnoSecondHurdle, course.At(course.SecondRail(), 0), 90);
}

void CoastalStreet::ShowHomeScenery(const GwangalliCourse& course) {
    // Does the whole switch and turns the race props on; what follows takes them off again.
    ShowCourse(course, nullptr);
    // Only a probe that was applied just now is dimmed: after a failed probe
    // the scene still holds the last one, and dimming it at every visit home
    // would darken the coast a little more each time.
    const std::optional<SphericalHarmonicsL2>& applied = course.IsScenic() ? promenadeLight : districtLight;
    if (!course.IsJongno() && applied) {
        RenderSettings& scene = RenderSettings::Current();
        // Scales the scene's probe, not the cached one. ShowCourse has just reset it, so the
        // dimming starts from full strength each time.
        scene.ambientProbe = scene.ambientProbe * 0.76f;
    }
    if (course.IsScenic()) {
        Show(scenicStartStripe, false);
        Show(scenicRail, false);
        Show(scenicRestArea, false);
        return;
    }
    for (Transform* prop : {startLine, finishLine, firstHurdle, secondHurdle, speedMarkersRoot, jongnoStartLine,
                            jongnoFinishLine, jongnoFirstHurdle, jongnoSecondHurdle})
        Show(prop, false);
}

void CoastalStreet::CaptureGwangalliAtmosphere() {
    // Only the first call saves, before ApplyAtmosphere has written anything. Saving again after a
    // visit to Jongno would take its night fog and sun for the coast's own.
    if (savedAtmosphere) return;
    savedAtmosphere = true;
    const RenderSettings& scene = RenderSettings::Current();
    savedFogColor = scene.fogColor;
    savedFogDensity = scene.fogDensity;
    savedSkybox = scene.skybox;
    if (scene.sun) {
        savedSunColor = scene.sun->color;
        savedSunIntensity = scene.sun->intensity;
    }
    savedSkyAmbient = scene.ambientSkyColor;
    savedEqAmbient = scene.ambientEquatorColor;
    savedGroundAmbient = scene.ambientGroundColor;
}

void CoastalStreet::ApplyAtmosphere(bool jongno) {
    CaptureGwangalliAtmosphere();
    jongnoActive = jongno;
    RenderSettings& scene = RenderSettings::Current();
    if (!jongno) {
        scene.fogColor = savedFogColor;
        scene.fogDensity = savedFogDensity;
        if (savedSkybox) scene.skybox = savedSkybox;
        if (scene.sun) {
            scene.sun->color = savedSunColor;
            scene.sun->intensity = savedSunIntensity;
        }
        scene.ambientSkyColor = savedSkyAmbient;
        scene.ambientEquatorColor = savedEqAmbient;
        scene.ambientGroundColor = savedGroundAmbient;
        return;
    }
    scene.fogColor = Color(10 / 255.0f, 14 / 255.0f, 30 / 255.0f, 1);
    scene.fogDensity = 0.0042f;
    if (scene.sun) {
        scene.sun->color = Color(0.6f, 0.74f, 1, 1);
        scene.sun->intensity = 0.52f;
    }
    if (!jongnoNightSky && savedSkybox && Shader::Find("Coast/SunsetSky")) {
        // A copy, so that _NightMix darkens only this sky and the saved dusk material stays as it
        // is for the way back. It is made once and kept.
        jongnoNightSky = std::make_shared<Material>(*savedSkybox, "JongnoNightSky");
        jongnoNightSky->SetFloat("_NightMix", 1);
    }
    if (jongnoNightSky) scene.skybox = jongnoNightSky;
    scene.ambientMode = AmbientMode::Trilight;
    scene.ambientSkyColor = Color(0.13f, 0.17f, 0.32f, 1);
    scene.ambientEquatorColor = Color(0.2f, 0.15f, 0.22f, 1);
    scene.ambientGroundColor = Color(0.09f, 0.08f, 0.12f, 1);
}

void CoastalStreet::RemoveColliderSafe(GameObject* object) {
    // Accepts null and objects without a collider. Only the component is removed; the object
    // stays.
    if (!object) return;
    if (auto* collider = object->GetComponent<Collider>()) GameObject::Destroy(collider);
}

}  // namespace vestrel
