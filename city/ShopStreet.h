#pragma once
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "world/BuildJob.h"
#include "world/CoastalStreet.h"
#include "world/ShopMesh.h"
#include "world/ShopPlane.h"

namespace vestrel {

class GameObject;
class Material;
class Mesh;
class PromenadeMesh;
class Shader;
class Transform;

// The block builder of one district: it turns mapped footprints into
// facades, storefronts, roofs and crowns, written into one batch per
// material and emptied into named objects band by band (72 m of z), so the
// city is a few dozen meshes instead of thousands. Everything it makes lands
// under its parent, so hiding that root hides the whole district; only the
// blocks far south or north (the shared outer-blocks root) and the backdrops
// of the waterfront street (relief and city layers, under the world root)
// hang elsewhere. It lives for one build only; the scene objects stay.
class CoastalStreet::ShopStreet {
public:
    struct Building {
        int way = 0;
        int levels = 0;  // 0: derive
        std::string kind;
        float height = 0;  // eaves; 0 or less: derive
        float inset = 0;
        std::vector<float> points;  // x, z pairs, counter-clockwise once read
        std::vector<float> core;  // x, z
        std::vector<int> roof;  // triangles of footprint indices
    };
    struct Road {
        float width = 0;
        std::vector<float> points;
    };
    struct District {
        std::vector<Building> buildings;
        std::vector<Road> roads;
        // Records that cannot be built (a negative way, no core, an odd or too
        // short footprint) are left out with a warning naming `source`;
        // clockwise footprints are turned round with their roof triangles,
        // and roof triangles that name no footprint corner are dropped.
        static District Parse(std::string_view text, std::string_view source);
    };
    // The roles of the edges of the special corner plots.
    enum class CornerEdge { Other, StudioFront, StudioSide, CafeFront, CafeSide, StairFront, StairSide, PotteryFront };

    // What a parcel is built as, from its record and its geographic row.
    struct ParcelPlan {
        int storeys = 0;
        float height = 0;
        bool aged = false, modern = false;
        std::string shopKind;
    };

    static constexpr int CafeCorner = 1236979810;
    static constexpr int StudioCorner = 1236979820;
    static constexpr int StairCorner = 1236979821;
    static constexpr int PotteryCorner = 1236979822;
    static constexpr float EntryDepth = 2.65f;
    static constexpr float GalleryDepth = 1.24f;
    static constexpr float BookStairWidth = 3.05f;
    static constexpr float BookStairDepth = 2.22f;
    static constexpr float LoadedTyreRadius = 0.336f;
    static constexpr int TyreSegments = 24;
    static constexpr int Terradium = 981484296;
    static constexpr int Pharos = 780056729;
    static constexpr int Apartments = 1163336067;
    static constexpr int FishMarket = 780056735;
    static constexpr int Hamilton = 780056737;
    static constexpr int NoBand = INT_MIN;
    static constexpr float BandLength = 72;
    static constexpr float StoreyHeight = 2.94f;
    // Shop window pieces narrower than this would turn their piers inside out.
    static constexpr float NarrowestWindow = 0.7f;

    static constexpr std::array<Vector2, 11> JarProfile = {
        Vector2(0.38f, 0),     Vector2(0.4f, 0.07f),  Vector2(0.73f, 0.2f),  Vector2(0.98f, 0.44f),
        Vector2(1, 0.53f),     Vector2(0.85f, 0.72f), Vector2(0.49f, 0.89f), Vector2(0.43f, 0.92f),
        Vector2(0.45f, 1),     Vector2(0.38f, 1),     Vector2(0.38f, 0.92f)};
    static constexpr std::array<Vector2, 7> BowlProfile = {Vector2(0.37f, 0), Vector2(0.39f, 0.16f),
                                                           Vector2(0.73f, 0.36f), Vector2(1, 0.97f),
                                                           Vector2(0.95f, 1), Vector2(0.67f, 0.41f),
                                                           Vector2(0, 0.25f)};
    static constexpr Rect SkylightGlassUv{0.04f, 0.1f, 0.52f, 0.64f};
    struct WindowRect {
        float x0, y0, x1, y1;
    };
    static const std::array<std::vector<WindowRect>, 4> Windows;

    ShopStreet(CoastalStreet& coast, Transform* parent);
    // The street object alone: the materials come from LoadMaterials, which
    // must run to its end before anything is built.
    struct LaterMaterials {};
    ShopStreet(CoastalStreet& coast, Transform* parent, LaterMaterials);
    BuildJob LoadMaterials();

    CoastalStreet& coast;
    Transform* street = nullptr;  // "Gwangalli waterfront street"

    ShopMesh flatRoofs, feltRoofs, upper, agedUpper, lettering, hardware, bodyPanels, harbourSkins, potteryRoom,
        walls, agedWalls, trim, glass, roomMesh, plants, lanes, roofs;
    std::shared_ptr<Material> elevations, agedElevations, membrane, gravel, deliveryMaterial, hardwareMaterial,
        upperMaterial, agedUpperMaterial, letterMaterial, distantTrim, laneMaterial, details, rooms, potteryMaterial,
        leaves, glazing;
    Shader* distantShader = nullptr;

    // ---- Pipeline
    void Build();
    void BuildCourseBlocks() { CourseBlocksSteps().Finish(); }
    BuildJob CourseBlocksSteps();
    void BuildCornerLot(const GwanganGeoData* geo, float x0, float x1, float z0, float z1, int seed,
                        StreetSigns& signs, const std::vector<std::string>* westTrade,
                        const std::vector<std::string>* eastTrade, PromenadeMesh& brackets);
    void BuildDistrictLotRoof(float x0, float x1, float z0, float z1, float height, int floors, int seed);
    // The storeys of a district plot: seed-derived, or the district's list
    // entry, capped at 11 and never a single storey.
    static int DistrictStoreys(const GwanganGeoData* geo, int seed);
    void BuildMappedBlocks();
    void BuildMappedBlocks(const District& district);
    void Flush(int band, Transform* group);
    // The same a batch a slice (its welding into the band's shadow caster
    // another), for a build spread over frames.
    BuildJob FlushSteps(int band, Transform* group);
    // The band of a core z: 72 m slices, the higher one from each multiple on.
    static int BandOf(float coreZ);
    // The shared outer-blocks root for blocks wholly south or north of the street.
    static bool Outer(const Building& b);
    static Vector3 PointAt(std::span<const float> poly, int index, float y);
    static std::shared_ptr<Material> MakeMaterial(const Material& surface, std::string name, float smoothness);
    static std::shared_ptr<Material> Distant(Shader* shader, std::string_view map);
    static void SetCoastalSky(Material& mat);
    // A material asset, or a plain copy of the surface under its name when
    // the asset is missing, so the street still draws.
    static std::shared_ptr<Material> Asset(std::string_view path, const Material& surface);

    // ---- Parcels and facades
    static ParcelPlan PlanParcel(const Building& b, const GwanganBuildingGeo* geo);
    static float ShoelaceArea(std::span<const float> poly);
    // The side wall's skew and scale at an oblique corner; none (0, 1) where
    // the footprint is no quad or the side runs (nearly) along the front.
    static Vector2 CornerSkew(const Building& b, CornerEdge corner);
    static CornerEdge CornerOf(int way, int edge);
    static bool HasHarbourElevation(int way);
    void BuildParcel(const Building& parcel, Transform* colliderParent);
    void Face(const ShopPlane& p, float length, float height, int floors, int seed, bool shop, bool alley,
              CornerEdge corner, float skew, float sideScale, int way, bool aged, bool modern,
              const std::string& shopKind);
    void UpperFloor(const ShopPlane& p, float w, int style, bool aged);
    void RibbonWindow(const ShopPlane& p, float w, float pitch, int seed, int bay, int floor, bool aged);
    void CornerGallery(const ShopPlane& p, float w, float inset, float skew, float h);
    void CornerEntry(const ShopPlane& p, float w, float skew);
    void Brick(const ShopPlane& p, float l, float b, float r, float t);
    // The landmark's own elevation above its ground storey (podium, upper
    // walls from the harbour atlas, piers, ledges, cap); true once drawn.
    bool HarbourElevation(const ShopPlane& p, float length, float baseY, float height, int floors, int way);

    static Rect Paint(int i);
    static Rect AtlasBay(int tile);
    static Rect AlleyTile(int tile);
    static Rect Interior(int index);
    static Rect Sign(int i, bool blade);
    static int SignFromShopKind(std::string_view shopKind, int seed);
    // max(1, ratio rounded half to even in single precision).
    static int Count(float ratio);

    // ---- Storefronts and service walls
    void StoreFront(const ShopPlane& p, float length, int seed, CornerEdge corner, float skew,
                    const std::string& shopKind, bool aged);
    void ShopWindow(const ShopPlane& p, float w, int sign, int bay, int bays, int style, bool pottery, bool aged);
    void FarCafeReturn(const ShopPlane& p, float w, float h);
    void ServiceWall(const ShopPlane& p, float span, float h, int kind);
    static int StorefrontBays(float length) { return Count(length / 5.2f); }
    static int ShopBays(int bays, bool pottery) { return pottery ? (bays + 1) / 2 : bays; }
    static int SignRow(std::string_view shopKind, int seed);

    // ---- Roofs
    void BuildParcelRoof(const Building& parcel, float height, int floors, int seed, bool boulevard, float nearest,
                         bool harbour);
    static bool TryGetQuadCorners(std::span<const float> poly, float inset, float y, Vector3& p0, Vector3& p1,
                                  Vector3& p2, Vector3& p3);
    void AddHippedQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor, int seed);
    void AddGableQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor, Rect gableWall,
                          int seed);
    void AddShedQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor, Rect wallColor,
                         int seed);
    void AddMansardQuadRoof(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float rise, Rect roofColor, int seed);
    void AddPolygonBalustrade(std::span<const float> poly, float height, Rect railColor);
    static int BalustradePosts(float edge);
    void AddRectParapet(float x0, float x1, float z0, float z1, float y, bool openRail, int seed);
    // The roof triangle the unit stands on (by index), or none.
    static std::optional<int> ServiceUnitTriangle(const Building& parcel, Vector3 core, float coreRadius);
    void RoofServiceUnit(const Building& parcel, Vector3 core, float coreRadius);
    GameObject* AddCameraShell(const Building& parcel, float height, Transform* parent);

    // ---- Crowns
    void BuildCoreCrown(Vector3 c, float radius, int floors, int seed, Rect cap, float nearest, bool harbour);
    void BuildHighRiseCrown(Vector3 c, float radius, int seed, Rect cap);

    // ---- Dressing
    void BookStair(const ShopPlane& p, float skew);
    void StudioPrintRack(float x, float z);
    void CafeTable(float x, float z);
    // The direction angle (radians) of chair k at a table standing at z.
    static float ChairAngle(float z, int k) { return 0.25f * z + 2.63f * static_cast<float>(k); }
    void Planter(float x, float z, int seed);
    void MenuBoard(float x, float z, int sign);
    static std::shared_ptr<Material> PotteryMaterial(const Material& galleryLight);
    void PotteryFixtures(const ShopPlane& bay, float width, int index, float depth);
    void StudioStool(Vector3 seat);

    // ---- Harbour elevations and buildings
    static Rect HarbourModule(int style, int count);
    void HarbourBuilding(const Building& b);
    void FinishHarbourElevations();

    // ---- Millak approach and return court
    void MillakApproach();
    void MillakApproach(const District& approach);
    void ReturnCourt(int direction, float start);
    // The court's point s metres along, across metres to the side, dy up.
    static Vector3 CourtAt(int direction, float start, float s, float across, float dy);

    // ---- Inland relief and distant city layers
    static constexpr int ReliefRings = 49;
    static constexpr int ReliefColumns = 97;
    void InlandRelief();
    // The relief mesh from the raw samples; missing samples count as height 0.
    static std::shared_ptr<Mesh> ReliefMesh(std::span<const unsigned char> bytes);
    // The true (uncompressed) position of sample (k, l).
    static Vector3 ReliefTruePoint(std::span<const unsigned char> bytes, int k, int l);
    void CityReturns();
    GameObject* CityArc(const std::string& name, std::shared_ptr<Material> material, int direction, float centerZ,
                        float width, float height, float u0, float u1, float centerX, int sort);

    // ---- Boulevard and road furniture
    static constexpr float CarriagewayY = 0.016f;
    void BuildBoulevard(const std::vector<Road>& roads);
    // The carriageway of one road into the mesh; false for fewer than two points.
    static bool Carriageway(PromenadeMesh& asphalt, const Road& road);
    // The miter factor and the side (right of travel) at point i of a centre line.
    static float MiterAt(std::span<const Vector3> points, int i, Vector3& side);
    static void Arrow(PromenadeMesh& mesh, float x, float z, int direction);
    void SealRepairedCuts();
    void ApproachSignal(float z);
    void AlleyUtilities(float z);
    static Rect Enamel(int i);

    // ---- Delivery truck
    void DeliveryTruck(Vector3 origin);
    void Wheel(Vector3 center, float side);
    void TruckContact(Vector3 origin);
    static Rect VehiclePanel(int i);

private:
    void FlushAs(const std::string& label, Transform* group);
    BuildJob FlushAsSteps(std::string label, Transform* group);
    std::set<std::string> used_;
};

}  // namespace vestrel
