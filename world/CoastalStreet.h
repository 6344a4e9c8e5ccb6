#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/SphericalHarmonicsL2.h"
#include "rules/CoursePose.h"
#include "world/GwanganGeoData.h"
#include "world/CoastWalk.h"
#include "world/BuildJob.h"
#include "world/WorldFactories.h"

namespace vestrel {

class Cubemap;
class DistrictBuilder;
class GameObject;
class GwangalliCourse;
class InfectedMotion;
class Material;
class MeshRenderer;
class PromenadeMesh;
class ShopMesh;
class Runner;
class RunnerView;
class RunSession;
class Transform;
struct StageTrackInfo;

// A world asset that is there but unusable (a probe of the wrong size).
class InvalidDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The world of the runs, one object for the program's life, created by the
// director under its own transform. The constructor builds the scenic coast
// and the props every scenic run reuses; the districts, harbour sets, probes
// and cubemaps are built the first time a course needs them and then kept.
// ShowCourse switches the one world between courses.
//
// The factories (surface, tint, Piece, ...) are the world's own: every coast
// builder reaches them through this object. The city's blocks and districts
// come from the DistrictBuilder given at construction (none: the coast alone).
class CoastalStreet : public WorldFactories {
public:
    class ShopStreet;  // the city block builder (city/)
    class StreetSigns;  // a district's sign planner and sheets (city/)
    struct JongnoGeoData;  // "Jongno/JongnoGeo" (city/), with its rows and samples:
    struct JongnoTreeRoad;
    struct JongnoSkySample;
    enum class Photo : int;  // a cell of the Jongno photograph atlas (city/)

    CoastalStreet(Transform* root, std::shared_ptr<Material> surface, DistrictBuilder* city);
    CoastalStreet(const CoastalStreet&) = delete;
    CoastalStreet& operator=(const CoastalStreet&) = delete;

    // ---- World roots and scenic props
    Transform* root = nullptr;  // the director's; not owned
    DistrictBuilder* city = nullptr;  // not owned; null builds no shops or districts
    Transform* outerBlocks = nullptr;
    std::vector<GameObject*> gwangalliBackdrop;
    Transform* scenicRail = nullptr;  // also the hurdle template of every course
    Transform* scenicStartStripe = nullptr;
    Transform* scenicRestArea = nullptr;
    Color concrete = Color::FromBytes(111, 126, 130);

    // ---- Gwangalli district, built with the first non-scenic Busan course
    std::array<MeshRenderer*, 2> destinationPlaques{};
    Transform* district = nullptr;
    Transform* startLine = nullptr;
    Transform* finishLine = nullptr;
    Transform* firstHurdle = nullptr;
    Transform* secondHurdle = nullptr;

    // ---- Reflections and probes, loaded on first use
    std::shared_ptr<Cubemap> promenadeReflection, districtReflection;
    std::optional<SphericalHarmonicsL2> promenadeLight, districtLight;

    // ---- Speed markers and stage
    Transform* speedMarkersRoot = nullptr;
    std::string speedMarkersCourse;  // course id the markers were built for
    std::string speedMarkersTrackId;
    const StageTrackInfo* activeStageTrack = nullptr;  // not owned

    std::shared_ptr<Material> signEnamel;

    // ---- Harbour finish sets (built by the harbour builder)
    Transform* netLoft = nullptr;
    Transform* rescueSteps = nullptr;

    // ---- Set by the city builders, read here
    Transform* inlandRelief = nullptr;
    Transform* jongnoDistrict = nullptr;
    Transform* jongnoStartLine = nullptr;
    Transform* jongnoFinishLine = nullptr;
    Transform* jongnoFirstHurdle = nullptr;
    Transform* jongnoSecondHurdle = nullptr;
    std::array<MeshRenderer*, 2> jongnoDestinationPlaques{};
    Transform* donhwamun = nullptr;
    Transform* gwanghwamun = nullptr;
    std::shared_ptr<Material> jongnoPhotoMaterial;
    std::shared_ptr<JongnoGeoData> jongnoGeo;

    // ---- The Busan atmosphere as it was before the first course switch
    bool savedAtmosphere = false;
    Color savedFogColor;
    float savedFogDensity = 0;
    std::shared_ptr<Material> savedSkybox;
    Color savedSunColor;
    float savedSunIntensity = 0;
    Color savedSkyAmbient, savedEqAmbient, savedGroundAmbient;

    std::shared_ptr<Material> jongnoNightSky;
    std::shared_ptr<Cubemap> jongnoNightReflection;

    // ---- Gwangan building data
    std::optional<GwanganGeoData> gwanganGeo;
    std::map<int, GwanganBuildingGeo> gwanganByWay;

    std::shared_ptr<Material> serviceIron;  // utility covers of the city builders

    // ---- Stage lighting
    std::shared_ptr<Material> stageBarMat, stagePortalMat, stageBollardRingMat, stageBeamMat, stageBeamRoseMat,
        stageBeamCyanMat, stageHaloMat;
    Transform* stageFootHalo = nullptr;
    Transform* stageFootOuterHalo = nullptr;
    Transform* srFloorLightsRoot = nullptr;
    Transform* ssrLaserFanRoot = nullptr;
    int stageLightingLevel = 1;
    Color stageVerseColor{0.3f, 0.89f, 0.86f, 1};
    Color stageChorusColor{1, 0.72f, 0.36f, 1};
    bool stageBiasOverrideActive = false;
    Color stageBiasColor{1, 1, 1, 1};

    // ---- Static tables
    static constexpr Vector3 HeadTube{0, 0.81f, -0.38f};
    static constexpr std::array<Vector4, 3> SwimMarkers = CoastWalk::SwimMarkers;
    static constexpr std::array<std::string_view, 8> MeetingPlaces{
        "Seafront Rest Area", "Café Terrace",   "Market Arcade", "South Beach",
        "Pine Pavilion",      "Bridge Lookout", "Net Loft",      "Rescue Steps"};
    static constexpr std::array<float, 3> ServiceAlleys{-103.07f, 34.66f, 134};
    static constexpr std::array<float, 4> WalkCrossings{-98, 30, 129, 207};
    static constexpr std::array<float, 4> GridStreetXs{0, 40, 84, 128};
    static constexpr std::array<float, 5> JongnoCrossingZs{-28, 42, 108, 164, 226};
    static constexpr std::array<float, 6> GwanganCrossingZs{-28, 42, 108, 164, 226, 278};
    static constexpr float SouthTowerStation = -1;

    // ---- Course staging
    // Switches the world to a course; a missing track means the course's own.
    // Whatever the course needs and has not been built is built here, or its
    // rest when PrepareAhead began it.
    void ShowCourse(const GwangalliCourse& course, const StageTrackInfo* stageTrack);
    // Builds what showing `course` will need (its district, reflection and
    // light) ahead, hidden, in slices of about `budgetSeconds` a call, so that
    // the switch itself stalls no frame. Each call goes on where the last one
    // stopped; a different course starts over with what that one needs. Off
    // unless SetBuildsAhead: the districts are then built at the switch, as a
    // run with a fixed frame time must have them, whenever it asks.
    static constexpr double AheadSliceSeconds = 0.004;
    void PrepareAhead(const GwangalliCourse& course, double budgetSeconds = AheadSliceSeconds);
    bool PreparingAhead() const { return preparation.Pending(); }
    static void SetBuildsAhead(bool on) { buildsAhead = on; }
    static bool BuildsAhead() { return buildsAhead; }
    void ShowHomeScenery(const GwangalliCourse& course);
    bool IsJongnoActive() const { return jongnoActive; }
    // Where course-bound actors and markers hang: the Jongno district on a
    // Jongno course once built, else the Gwangalli district (null before).
    Transform* ActiveEncounterStage(const GwangalliCourse* course) const;
    // Pose rotation followed by a turn of yaw degrees about the local vertical.
    static void Place(Transform* prop, const CoursePose& pose, float yaw);

    GwanganGeoData& LoadGwanganGeo();
    bool TryGetBuildingGeo(int way, GwanganBuildingGeo& info);

    // Throws InvalidDataError when the probe is missing or not 108 bytes.
    static SphericalHarmonicsL2 LoadIrradiance(std::string_view name);
    void ApplyAtmosphere(bool jongno);
    void CaptureGwangalliAtmosphere();
    std::shared_ptr<Cubemap> EnsureJongnoNightCubemap();
    void ShowJongnoCourse(const GwangalliCourse& course);
    Transform* CourseStart();
    // A white line across the course under a new object of that name.
    Transform* BuildStartLine(Transform* parent, std::string name);
    // A copy of the hurdle template under parent, keeping its local placement.
    Transform* CopyHurdle(Transform* parent);
    bool ShowHarbourStage(const GwangalliCourse& course);

    // ---- Course furniture
    Transform* BuildRail();
    Transform* PaintStripe(std::string name, float distance, float width, Color color);
    void BuildCourseFurniture();
    Transform* BuildMeetingPoint(Transform* parent, std::string name, std::array<MeshRenderer*, 2>& plaques);
    static void NameMeetingPoint(const std::array<MeshRenderer*, 2>& plaques, std::string_view destination);
    static int MeetingPlaceIndex(std::string_view destination);

    // ---- Stage lighting and speed markers
    void EnsureCourseSpeedMarkers(const GwangalliCourse* course, bool jongno);
    void BuildCourseStageLights(const GwangalliCourse& course, Transform* parent,
                                std::shared_ptr<Material> bollardRingMat);
    void SetStageLightingLevel(int level);
    void SetStageBiasColor(bool active, Color color);
    void SetStageBiasColor(std::optional<Color> color) {
        SetStageBiasColor(color.has_value(), color.value_or(Color(1, 1, 1, 1)));
    }
    void UpdateStageMusicPulse(float beatPulse, float chorusWeight, bool isPreChorus, float dropFlash, bool fullBurst);
    void UpdateStageFloorHalo(Vector3 dancerWorldPos, float beatPulse, float chorusWeight, bool fullBurst,
                              bool active);
    // Four beats of running at the music pace, in metres.
    static float BeatBarSpacing(float bpm);
    static std::shared_ptr<Material> MakeAdditiveStageMat(Shader* shader, std::string name, Color tint);
    static Transform* BuildStageFloorHalo(Transform* parent, std::shared_ptr<Material> mat, float innerR,
                                          float outerR, std::string name);
    static void PlaceStagePortal(const GwangalliCourse& course, Transform* parent,
                                 const std::shared_ptr<Material>& trussMat, const std::shared_ptr<Material>& glowMat,
                                 const std::shared_ptr<Material>& beamMat, float dist, bool withOverheadArch,
                                 bool withSkyBeams, std::string label);
    static void PlaceSsrLaserFan(const GwangalliCourse& course, Transform* parent, float dist,
                                 const std::shared_ptr<Material>& leftMat, const std::shared_ptr<Material>& centerMat,
                                 const std::shared_ptr<Material>& rightMat);
    static void RemoveColliderSafe(GameObject* object);

    // ---- The Jongno district (city/), which the world reaches through `city`
    // Builds it now, or what is left of it.
    void BuildJongnoDistrict();
    BuildJob JongnoDistrictSteps();

    // ---- The Jongno district's parts (city/), in plan coordinates
    JongnoGeoData& LoadJongnoGeo();
    std::unique_ptr<StreetSigns> CreateStreetSigns(std::string_view folder, std::string_view prefix,
                                                   std::span<const float> zs, bool mainRoadsOnly, bool jongno,
                                                   Color wayGlow, Color shopGlow);
    std::unique_ptr<StreetSigns> CreateJongnoSigns();
    std::unique_ptr<StreetSigns> CreateGwanganSigns();
    // The cast utility covers of the boulevard or of the district's roads.
    void BuildServiceCovers(Transform* parent, bool onDistrictRoad);
    std::shared_ptr<Material> JongnoCutout(std::string name, std::string_view texture, float cutoff);
    std::shared_ptr<Material> JongnoPhotoMaterial();
    // The horizontal slice bottom..top (0 to 1) of an atlas cell.
    static Rect PhotoUv(Photo photo, float bottom, float top);
    // An upright photograph from a to b, facing the side where a is on the left.
    static void PhotoBay(ShopMesh& mesh, Photo tile, Vector3 a, Vector3 b, float height);
    static void ShopBand(ShopMesh& mesh, float x0, float x1, float z0, float z1, float y, float height, int seed,
                         bool hanok, bool upper);
    static void TiledRoof(ShopMesh& mesh, Vector3 centre, float width, float depth, float rise, bool brackets);
    static void BuildHanokLot(Transform* parent, ShopMesh& photos, PromenadeMesh& giwa, PromenadeMesh& cedar,
                              PromenadeMesh& stone, PromenadeMesh& hanjiGlow, PromenadeMesh& lantern,
                              StreetSigns& signs, float x0, float x1, float z0, float z1, int seed);
    static void BuildJongnoTowerLot(Transform* parent, const JongnoGeoData& geo, ShopMesh& photos,
                                    PromenadeMesh& modernBody, PromenadeMesh& agedBody, PromenadeMesh& steel,
                                    PromenadeMesh& glass, PromenadeMesh& giwa, PromenadeMesh& hanjiGlow,
                                    PromenadeMesh& jewelleryGlow, PromenadeMesh& beaconRed, PromenadeMesh* neonBlade,
                                    float x0, float x1, float z0, float z1, int seed, StreetSigns& signs,
                                    const std::vector<std::string>* leftPool,
                                    const std::vector<std::string>* rightPool,
                                    const std::vector<std::string>* frontPool, int frontSide);
    // The plan box centre +- size/2 as a warped collision mesh on parent.
    static void BuildJongnoWalls(Transform* parent, Vector3 centre, Vector3 size);
    static void AddJongnoStreetTree(PromenadeMesh& trunk, PromenadeMesh& foliage, PromenadeMesh& planter, float x,
                                    float z, float scale, bool fringe);
    static void AddJongnoLamp(PromenadeMesh& steel, PromenadeMesh& bulb, float x, float z);
    static void AddJongnoTrafficSignal(PromenadeMesh& steel, PromenadeMesh& redLed, PromenadeMesh& greenLed, float x,
                                       float z, bool faceEast);
    static void AddJongnoSignalPlates(StreetSigns& signs, PromenadeMesh& steel, float x, float z, bool faceEast,
                                      int crossingCol, int crossingRow, int nsRoad, int nsBlock, int ewRoad,
                                      int ewBlock);
    static void AddPojangmachaStall(PromenadeMesh& tarp, PromenadeMesh& cedar, PromenadeMesh& glow,
                                    PromenadeMesh& steel, float x, float z);
    static void AddSeoulSubwayEntrance(ShopMesh& photos, PromenadeMesh& steel, PromenadeMesh& glass,
                                       PromenadeMesh& badge, PromenadeMesh& signGlow, float x, float z);
    static void AddJongnoBusShelter(PromenadeMesh& steel, PromenadeMesh& glass, PromenadeMesh& cyanBoard, float x,
                                    float z);
    static void AddOverheadLanternGarland(PromenadeMesh& steel, PromenadeMesh& redLantern,
                                          PromenadeMesh& goldLantern, float x0, float x1, float z, float y);
    // Lanterns on a garland over x0..x1: 4 to 8.
    static int GarlandLanterns(float x0, float x1);
    // The statues' distance from the gate's axis.
    static float HaetaeHalfSpan(const JongnoGeoData& geo);
    void AddGwanghwamunHaetae(Transform* gateParent, const JongnoGeoData& geo);
    Transform* PhotoGate(bool stoneGate);
    void BuildSouthernSkyline();
    void BuildJongnoMountainRidges(const JongnoGeoData* geo);
    // A ridge point's height over the district for a sample's elevation in degrees.
    static float RidgeHeight(float elevation, float radius, float yScale, float yBias);

    // ---- Encounter actors
    // One pre-placed member of the course horde.
    struct HordeSlot {
        InfectedMotion* Actor = nullptr;
        float Distance = 0, Lane = 0, Yaw = 0;
        bool IsBlocker = false, IsSprinter = false;
    };
    // One infected trailing the rearmost running runner.
    struct ChaserSlot {
        InfectedMotion* Actor = nullptr;
        float TrailMeters = 0, Lane = 0, Phase = 0;
    };
    // Where a horde member stands, before its actor exists.
    struct HordePlace {
        float Distance = 0, Lane = 0, Yaw = 0;
        bool IsBlocker = false, IsSprinter = false;
        int Look = 0;  // picks the rail or alley look of an ordinary member
    };
    // The horde's sizes at a recommended level.
    struct HordeSize {
        int PreChorus, ChorusDrop, AfterChorus, Crossing, Sprinters, Chasers;
        bool Blockers;
        float BlockerScale;
    };
    static HordeSize HordeSizeAt(int level);
    // Every horde member of `course` for a track of `bpm` whose chorus drops at `chorusDropAt` song seconds.
    static std::vector<HordePlace> PlanCourseHorde(const GwangalliCourse& course, float bpm, float chorusDropAt);
    // The approach curve: 0 up to `start` (negative) metres before the point, 1 from the point on.
    static float ClosingStep(float delta, float start);
    // The burst wave's radius `since` seconds after the burst; 0 when no wave is on.
    static float BurstWaveRadius(bool burstUsed, float since);
    // Where a counter strike at `strikeHeight` lands on `actor` (actor-local); the responder is measured at full reach.
    static Vector3 StrikePivot(InfectedMotion& actor, float strikeHeight);
    static void Retire(InfectedMotion* actor);

    // ---- Bicycle set piece, kicked over by the squad's rear runner
    Transform* bicycle = nullptr;  // built on first need, kept for the program's life
    std::array<Transform*, 2> wheels{};  // front, rear
    CoursePose parked;  // at rest for the current run, in the bicycle's parent's space
    float bicycleStation = -1;
    int bicycleSlot = -1;
    // Where the toe stands at the kick's contact when the rider has no
    // performer to measure (in the rider's root space): the built-in body's.
    static constexpr Vector3 FixedKickToe{0.48f, 0.37f, 0.6f};

    // Parks (or hides) the bicycle once per run for the rider, the view of
    // the last squad slot; a missing view or performer parks it from FixedKickToe.
    void PrepareBicycle(const GwangalliCourse& course, const RunSession& run, RunnerView* rider);
    // The kick and the fall, from the rider's distance alone.
    void SampleBicycle(const RunSession& run, RunnerView* rider);
    // 0 while the rider is within 4 m of the parked bicycle, rising to 1 at
    // 10 m; 1 when no bicycle is parked for this run.
    float BicycleCameraClearance(const RunSession& run) const;
    Transform* BuildBicycle();
    void ShowEncounters(const GwangalliCourse& course, const RunSession& run);
    void ShowCounter(const GwangalliCourse& course, const Runner& runner, RunnerView* view, int slot);
    std::optional<Vector3> CrossingPalm() const;
    const std::vector<HordeSlot>& Horde() const { return hordeSlots; }
    const std::vector<ChaserSlot>& Chasers() const { return chaserSlots; }
    InfectedMotion* AlleyContact() const { return alleyContact; }
    InfectedMotion* CrossingContact() const { return crossingContact; }
    InfectedMotion* CounterActor(int slot) const { return counterActors.at(slot); }

private:
    bool BicycleLive(const RunSession& run) const;
    // The run the bicycle was last prepared for (not owned). A new run may
    // take the old one's place in memory, so the course, the rider and the
    // run kind and clock are kept too.
    const RunSession* bicycleRun = nullptr;
    std::string bicycleCourse;
    int bicycleRider = -1;
    bool bicycleEncounter = false;
    double bicycleClock = 0;

    void BuildCourseHorde(const GwangalliCourse& course);
    void PoseCourseHorde(const GwangalliCourse& course, const RunSession& run);
    void RetireEncounters();
    void HideEncounters();

    InfectedMotion* alleyContact = nullptr;
    InfectedMotion* crossingContact = nullptr;
    // The course and stage track the actors were built for: the chorus-drop
    // group stands where that track's drop falls.
    std::string encounterCourse, encounterTrackId;
    bool encountersBuilt = false;
    std::array<InfectedMotion*, 3> counterActors{};
    std::array<Vector3, 3> strikePivots{};
    std::array<int, 3> counterPerformers{-1, -1, -1};
    std::vector<HordeSlot> hordeSlots;
    std::vector<ChaserSlot> chaserSlots;

    void BuildCoast();
    void BuildDuskSky();
    void EnsureDistrict();
    void PlaceDistrictProps(const GwangalliCourse& course);
    // False when the probe could not be read: the switch stops there.
    bool ApplyBusanProbe(bool scenic);
    std::shared_ptr<Cubemap> BusanReflection(bool scenic);

    bool jongnoActive = false;

    // ---- Building ahead: last, so that the jobs let go of what they hold
    // before the parts they build into do.
    BuildJob DistrictSteps();
    BuildJob PreparationSteps(GwangalliCourse course);
    static inline bool buildsAhead = false;
    std::string preparedCourse;
    BuildJob districtJob, jongnoJob, preparation;
};

}  // namespace vestrel
