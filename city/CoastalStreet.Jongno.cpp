/*
 * Builds the Jongno district as one resumable job that hands control back between slices of work.
 * It makes a material for each Batch value, then appends ground, stream, towers, blocks and signs
 * to one mesh per material, with photographed faces gathered in a ShopMesh. Once these are
 * complete they go to a worker to be warped and cut, and the job turns the result into tiles and
 * shadow casters under the district's root. The order matters: materials come before meshes, signs
 * before the trees that keep clear of their poles, and additions to a mesh before the hand-over.
 */
#include <array>
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <memory>

#include "city/JongnoBatches.h"
#include "city/JongnoGeoData.h"
#include "city/JongnoPhoto.h"
#include "city/JongnoPlan.h"
#include "city/StreetSigns.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "world/PromenadeMesh.h"
#include "world/ShopMesh.h"

namespace vestrel {

namespace {

// The district's batches, one per material, in the order they are finished.
enum Batch {
    // Each value indexes both mats and b in JongnoDistrictSteps. A new one goes before BatchCount
    // and needs its mats slot filled there, or its mesh is made with a null material.
    Asphalt, Pavers, Curb, OchrePaint, WhitePaint, Giwa, Cedar, Stone, Hanji, LanternGlow, Slate, Concrete,
    TowerWindows, Jewellery, Cyan, Rose, Gold, Stream, Steel, StreetLamp, Tarp, Ginkgo, Fringe, Zelkova, Badge,
    SignalGreen, BatchCount
};

}  // namespace

// Copies the street's surface material, so surface has to exist by now. A missing texture is only
// logged: the material still comes back, with a null main texture.
std::shared_ptr<Material> CoastalStreet::JongnoCutout(std::string name, std::string_view texture, float cutoff) {
    auto m = std::make_shared<Material>(*surface, std::move(name));
    std::string path = "Jongno/" + std::string(texture);
    auto tex = Texture2D::Load(path);
    if (!tex) Log::Warning("Jongno texture \"" + path + "\" is missing");
    m->SetMainTexture(tex);
    m->SetFloat("_AlphaClip", 1);
    m->SetFloat("_Cutoff", cutoff);
    // Foliage cards are single quads, so culling is off to show them from behind as well.
    m->SetFloat("_Cull", 0);
    m->SetFloat("_Smoothness", 0.21f);
    m->EnableKeyword("_ALPHATEST_ON");
    m->SetOverrideTag("RenderType", "TransparentCutout");
    m->SetRenderQueue(2450);
    return m;
}

// Takes its crossings from the same JongnoCrossingZs that place the blocks, so signs and street
// grid move together.
std::unique_ptr<CoastalStreet::StreetSigns> CoastalStreet::CreateJongnoSigns() {
    return CreateStreetSigns("Jongno", "Signs", JongnoCrossingZs, false, true, Color(0.28f, 0.3f, 0.36f, 1),
                             Color(1.05f, 1, 0.94f, 1));
}

void CoastalStreet::BuildJongnoDistrict() {
    // The job sets jongnoDistrict in its first step. While it is null a fresh job is made;
    // afterwards Finish runs whatever is left of the job already held, rather than starting the
    // district over.
    if (!jongnoDistrict) jongnoJob = JongnoDistrictSteps();
    jongnoJob.Finish();
}

// Stops between its materials, pieces and batches: no slice decodes more
// than an atlas or two or builds more than a block.
BuildJob CoastalStreet::JongnoDistrictSteps() {
    // A second job ends here. The root is set before the first yield, so this holds even while the
    // first job is still suspended halfway.
    if (jongnoDistrict) co_return;
    jongnoDistrict = GameObject::Create("Jongno district", root)->transform();

    // ---- Materials and batches, in table order
    std::shared_ptr<Material> asphalt;
    auto access = MaterialFile::Load("Coast/AccessAsphalt");
    // The fallback keeps access usable for both branches below, which read from it without another
    // check.
    if (!access) {
        Log::Error("Material \"Coast/AccessAsphalt\" is missing: the Jongno asphalt is plain");
        access = PromenadeMaterial("Coast/AccessAsphalt", Color::FromBytes(60, 62, 66), 0.18f);
    }
    if (Shader* wet = Shader::Find("Jongno/JongnoWetAsphalt")) {
        asphalt = std::make_shared<Material>(wet);
        asphalt->name = "Jongno night asphalt";
        // The wet shader takes just these two maps from the access material, and only where that
        // material has them; colour, bump and wetness are set afresh.
        for (const char* property : {"_BaseMap", "_BumpMap"})
            if (access->HasProperty(property)) asphalt->SetTexture(property, access->GetTexture(property));
        asphalt->SetColor("_BaseColor", Color(0.15f, 0.17f, 0.23f, 1));
        asphalt->SetFloat("_BumpScale", 1.25f);
        asphalt->SetFloat("_Wetness", 0.76f);
    } else {
        // Without the wet shader the whole access material is copied and a high smoothness gives
        // the wet look. Bump and metallic are set only if the material has them.
        asphalt = std::make_shared<Material>(*access, "Jongno night asphalt");
        asphalt->SetColor("_BaseColor", Color(0.14f, 0.16f, 0.22f, 1));
        asphalt->SetFloat("_Smoothness", 0.9f);
        if (asphalt->HasProperty("_BumpScale")) asphalt->SetFloat("_BumpScale", 1.28f);
        if (asphalt->HasProperty("_Metallic")) asphalt->SetFloat("_Metallic", 0.12f);
    }
    co_yield NextSlice;
    std::array<std::shared_ptr<Material>, BatchCount> mats;
    mats[Asphalt] = asphalt;
    mats[Pavers] = PromenadeMaterial("Jongno granite pavers", Color::FromBytes(138, 144, 158), 0.42f, "Granite");
    mats[Curb] = PromenadeMaterial("Jongno curb", Color::FromBytes(174, 178, 188), 0.36f, "Granite");
    mats[OchrePaint] = RoadPaint(true);
    mats[WhitePaint] = RoadPaint(false);
    co_yield NextSlice;
    mats[Giwa] = PromenadeMaterial("Hanok giwa roof", Color::FromBytes(38, 44, 56), 0.52f, "Granite");
    mats[Cedar] = PromenadeMaterial("Hanok cedar timber", Color::FromBytes(132, 86, 54), 0.32f, "BenchTimber");
    mats[Stone] = PromenadeMaterial("Hanok stone wall", Color::FromBytes(154, 150, 146), 0.28f, "BridgeCapeStone");
    mats[Hanji] = EmissiveMat("Hanji warm lattice", Color(1, 0.88f, 0.64f, 1), Color(1.38f, 0.88f, 0.38f, 1), 0.25f,
                              "BenchTimber");
    mats[LanternGlow] =
        EmissiveMat("Jongno lantern glow", Color(1, 0.42f, 0.3f, 1), Color(1.95f, 0.5f, 0.24f, 1), 0.32f);
    co_yield NextSlice;
    // The reference is held across many yields, so the data must stay loaded until the job is
    // done.
    JongnoGeoData& geo = LoadJongnoGeo();
    // Owned by the job until its end: the trees ask it about poles, the tower lots draw on its
    // pools, and its sheets are cut with the batches.
    std::unique_ptr<StreetSigns> signs = CreateJongnoSigns();
    co_yield NextSlice;
    mats[Slate] = PromenadeMaterial("Jongno slate tower", Color::FromBytes(62, 70, 90), 0.48f, "Granite");
    mats[Concrete] =
        PromenadeMaterial("Jongno weathered concrete tower", Color::FromBytes(102, 98, 92), 0.2f, "BridgeCapeStone");
    // Without the facade shader the windows fall back to a plain emissive material on the same
    // MillakWindowBays picture.
    if (Shader* facade = Shader::Find("Jongno/JongnoFacade")) {
        auto windows = std::make_shared<Material>(facade);
        windows->name = "Jongno tower windows";
        windows->SetTexture("_BaseMap", Texture2D::Load("Coast/MillakWindowBays"));
        windows->SetColor("_BaseColor", Color(0.14f, 0.19f, 0.3f, 1));
        windows->SetFloat("_EmissionScale", 1.38f);
        mats[TowerWindows] = windows;
    } else {
        mats[TowerWindows] = EmissiveMat("Jongno tower windows", Color(0.32f, 0.44f, 0.66f, 1),
                                         Color(0.44f, 0.56f, 0.82f, 1), 0.84f, "MillakWindowBays");
    }
    co_yield NextSlice;
    mats[Jewellery] =
        EmissiveMat("Jongno jewellery vitrine", Color(0.96f, 0.96f, 1, 1), Color(1.55f, 1.48f, 1.32f, 1), 0.78f);
    mats[Cyan] = EmissiveMat("Neon Cyan", Color(0.35f, 0.96f, 1, 1), Color(0.42f, 1.8f, 2.25f, 1), 0.68f);
    mats[Rose] = EmissiveMat("Neon Rose", Color(1, 0.34f, 0.66f, 1), Color(2.25f, 0.4f, 1.18f, 1), 0.68f);
    mats[Gold] = EmissiveMat("Neon Gold", Color(1, 0.82f, 0.32f, 1), Color(2.1f, 1.44f, 0.34f, 1), 0.68f);
    {
        auto stream = std::make_shared<Material>(CoastShader("Jongno/Stream"));
        stream->SetMainTexture(Texture2D::Load("Jongno/StreamRipples"));
        mats[Stream] = stream;
    }
    co_yield NextSlice;
    mats[Steel] = PromenadeMaterial("Jongno lamp steel", Color::FromBytes(48, 54, 66), 0.62f);
    mats[StreetLamp] =
        EmissiveMat("Jongno street lamp", Color(1, 0.9f, 0.72f, 1), Color(2, 1.48f, 0.82f, 1), 0.38f);
    mats[Tarp] = EmissiveMat("Pojangmacha orange tarp", Color::FromBytes(183, 75, 43),
                             Color(0.17f, 0.044f, 0.015f, 1), 0.38f);
    mats[Ginkgo] = JongnoCutout("Gyeongbokgung ginkgo", "PalaceGinkgo", 0.35f);
    mats[Fringe] = JongnoCutout("Donhwamun fringe tree", "PalaceGinkgo", 0.38f);
    // The three tree materials share one texture, so colour is what tells them apart. Each is its
    // own copy, and tinting this one leaves the ginkgo as it was.
    mats[Fringe]->SetColor("_BaseColor", Color(0.32f, 0.36f, 0.42f, 1));
    mats[Zelkova] = JongnoCutout("Cheonggyecheon zelkova", "PalaceGinkgo", 0.36f);
    mats[Zelkova]->SetColor("_BaseColor", Color(0.16f, 0.22f, 0.17f, 1));
    mats[Badge] = EmissiveMat("Seoul subway badge", Color(0.16f, 0.48f, 0.96f, 1), Color(0.22f, 0.78f, 1.65f, 1), 0.55f);
    mats[SignalGreen] =
        EmissiveMat("Traffic signal green", Color(0.2f, 0.96f, 0.56f, 1), Color(0.25f, 1.85f, 0.95f, 1), 0.55f);

    co_yield NextSlice;
    // Filled in the order of mats, so b[Pavers] carries mats[Pavers]. Pointers into b are taken
    // further down, so it must not grow after this loop.
    std::vector<PromenadeMesh> b;
    b.reserve(BatchCount);
    for (auto& m : mats) b.emplace_back(m);
    ShopMesh photos;
    // The blocks use X[0] to X[3] and Z[0] to Z[4], so the grid needs at least four street lines
    // one way and five the other.
    const auto& X = GridStreetXs;
    const auto& Z = JongnoCrossingZs;

    // ---- Ground and road paint
    LevelPatch(b[Asphalt], -7, 152, -34, 266, -0.012f, 4);
    for (float x : X)
        for (size_t j = 1; j < Z.size(); ++j) {
            for (float side : {-0.12f, 0.12f})
                LevelPatch(b[OchrePaint], x + side - 0.05f, x + side + 0.05f, Z[j - 1] + 9.5f, Z[j] - 9.5f, 0.003f, 2);
            // Nine bars, 0.48 wide and one unit apart, on the south side of the crossing. They end
            // 6.4 from its centre, just clear of the cross street, whose half width is 6. Paint
            // heights of 0.003 and 0.004 keep both kinds above the asphalt at -0.012.
            for (int k = -4; k <= 4; ++k) {
                float cx = x + static_cast<float>(k);
                LevelPatch(b[WhitePaint], cx - 0.24f, cx + 0.24f, Z[j] - 8.6f, Z[j] - 6.4f, 0.004f, 2);
            }
        }
    for (size_t r = 1; r < Z.size(); ++r)
        for (size_t c = 1; c < X.size(); ++c)
            for (float side : {-0.12f, 0.12f})
                LevelPatch(b[OchrePaint], X[c - 1] + 9.5f, X[c] - 9.5f, Z[r] + side - 0.05f, Z[r] + side + 0.05f,
                           0.003f, 2);

    co_yield NextSlice;
    // ---- The stream, its walls, railing, trees, stones and bridges
    LevelPatch(b[Stream], -17.5f, -7.8f, -30, 250, -1.25f, 4);
    // Walls and ledges frame water lying at -1.25 from x -17.5 to -7.8. This east wall is centred
    // at -7.3 and 1 wide, so its face is at -7.8, right at the water's edge; the ledges start at
    // water level and rise 0.34 above it.
    b[Stone].Board(-7.3f, -0.55f, 110, 1, 1.35f, 280, 0.02f);
    b[Stone].Board(-8.55f, -1.08f, 110, 1.55f, 0.34f, 276, 0.02f);
    b[Stone].Board(-18.2f, -0.55f, 110, 1.4f, 1.45f, 280, 0.02f);
    b[Stone].Board(-16.9f, -1.08f, 110, 1.45f, 0.34f, 276, 0.02f);
    LevelPatch(b[Pavers], -7.8f, -6, -30, 250, 0.06f, 2);
    LevelPatch(b[Pavers], -56, -17.5f, -30, 250, 0.08f, 2);
    // Posts stand 14 apart and each rail is 14 long, centred 7 past its post, so it reaches the
    // next one. Changing the step means changing the rail's length and offset too.
    for (float z = -10; z <= 228; z += 14) {
        b[Steel].Tube({-6.85f, 0.06f, z}, {-6.85f, 0.92f, z}, 0.045f, 0.04f, 6);
        b[Steel].Board(-6.85f, 0.76f, z + 7, 0.04f, 0.04f, 14, 0.005f);
        b[StreetLamp].Board(-6.85f, 0.96f, z, 0.14f, 0.14f, 0.14f, 0.02f);
        b[StreetLamp].Board(-7.82f, -0.94f, z + 3.5f, 0.1f, 0.1f, 2.2f, 0.01f);
    }
    for (const JongnoPlan::StreamTree& tree : JongnoPlan::StreamTrees(JongnoGeoData::Spacing(geo.cheonggyecheonTrees, 6.6f)))
        AddJongnoStreetTree(b[Cedar], tree.zelkova ? b[Zelkova] : b[Ginkgo], b[Stone], -19.4f, tree.z, 1.18f, false);
    // Six stepping stones, every other one shifted 0.28 along the stream. Centred at -1.16 and
    // 0.22 high, their tops are at -1.05, 0.2 above the water.
    for (float zs : {52.0f, 114.0f, 178.0f})
        for (int j = 0; j < 6; ++j)
            b[Stone].Board(-9.6f - 1.15f * static_cast<float>(j), -1.16f, j % 2 == 1 ? zs + 0.28f : zs, 0.76f, 0.22f,
                           0.52f, 0.02f);
    for (float zb : JongnoPlan::Bridges) {
        // The deck runs from x -18.3 to -6.9 and so rests on both stream walls. The beam beneath
        // tops out at -0.06, exactly the deck's underside.
        b[Stone].Board(-12.6f, 0.12f, zb, 11.4f, 0.36f, 4.4f, 0.03f);
        b[Stone].Board(-12.6f, -0.42f, zb, 10.6f, 0.72f, 3.8f, 0.04f);
        for (float s : {-2.0f, 2.0f}) {
            b[Steel].Board(-12.6f, 0.78f, zb + s, 11.2f, 0.08f, 0.08f, 0.01f);
            b[StreetLamp].Board(-12.6f, 0.86f, zb + s, 9.6f, 0.06f, 0.06f, 0.01f);
            b[Stone].Board(-7.5f, 0.62f, zb + s, 0.44f, 1.1f, 0.44f, 0.02f);
            b[LanternGlow].Board(-7.5f, 1.38f, zb + s, 0.34f, 0.46f, 0.34f, 0.04f);
        }
    }
    for (int i = -32; i <= 236; i += 4) {
        float fi = static_cast<float>(i);
        // The photographs stand a few thousandths in front of the wall faces, at -7.805 against
        // -7.8, so the two don't fight for the same depth. The end points run in opposite z order
        // on the two banks to make both pictures face the water.
        PhotoBay(photos, Photo::Ashlar, {-7.805f, -1.22f, fi + 8}, {-7.805f, -1.22f, fi + 4}, 1.31f);
        PhotoBay(photos, Photo::Ashlar, {-17.493f, -1.22f, fi + 4}, {-17.493f, -1.22f, fi + 8}, 1.31f);
    }

    co_yield NextSlice;
    // ---- West-bank towers
    for (int s = 0; s <= 8; ++s) {
        // Heights repeat 14, 22, 30. Towers are 20 long at 28 apart, leaving gaps of 8.
        float h = 14 + 8 * static_cast<float>(s % 3), zc = 28 * static_cast<float>(s) - 10;
        b[Slate].Board(-32, h / 2, zc, 16, h, 20, 0.06f);
        // A band is added only if it ends below the roof. At h 14 they start at 3.6, 6.8 and 10;
        // the next, at 13.2, would end at 15.8 and is dropped. Bands stand 0.05 outside the slate
        // box.
        if (h > 6.2f)
            for (float y = 3.6f; y + 2.6f < h; y += 3.2f)
                ShopBand(photos, -40.05f, -23.95f, zc - 10.05f, zc + 10.05f, y, 2.6f, s, false, true);
        ShopBand(photos, -40.05f, -23.95f, zc - 10.05f, zc + 10.05f, 0.08f, 3.35f, s, false, false);
    }

    co_yield NextSlice;
    // ---- The twelve blocks
    int seed = 0;
    // These spacings are the step of the tree loops below, so they must be above zero or a loop
    // would not end.
    const float fringeSpacing = JongnoGeoData::Spacing(geo.donhwamunTrees, 6.9f);
    const float blockSpacing = JongnoGeoData::Spacing(geo.jongnoTrees, 6.3f);
    // Neon batches are picked by seed modulo 3, so neighbouring lots differ in colour.
    PromenadeMesh* neons[3] = {&b[Cyan], &b[Rose], &b[Gold]};
    for (int r = 1; r <= 4; ++r) {
        // The seed rises by two because each block has two lots, seed and seed + 1. For r 2 and c
        // 3 it is 10, giving lots 10 and 11; after twelve blocks it is 24, where the east row
        // carries on.
        for (int c = 1; c <= 3; ++c, seed += 2) {
            // A block starts 6 from the centre line of each street around it. A is the west or
            // south edge, B the east or north one.
            const float xA = X[static_cast<size_t>(c - 1)] + 6, xB = X[static_cast<size_t>(c)] - 6;
            const float zA = Z[static_cast<size_t>(r - 1)] + 6, zB = Z[static_cast<size_t>(r)] - 6;
            const float zM = (zA + zB) / 2;
            LevelPatch(b[Pavers], xA, xB, zA, zB, 0.055f, 2);
            // The curb lies just inside the block's edge and tops out at 0.089, a little above the
            // pavers at 0.055.
            b[Curb].Board(xA + 0.09f, 0.048f, zM, 0.18f, 0.082f, zB - zA, 0.01f);
            b[Curb].Board(xB - 0.09f, 0.048f, zM, 0.18f, 0.082f, zB - zA, 0.01f);
            b[Curb].Board((xA + xB) / 2, 0.048f, zA + 0.09f, xB - xA, 0.082f, 0.18f, 0.01f);
            b[Curb].Board((xA + xB) / 2, 0.048f, zB - 0.09f, xB - xA, 0.082f, 0.18f, 0.01f);
            // Lamps and signals stand at two opposite corners, south-west and north-east. The tree
            // rows below start and stop by these offsets, so move them together.
            AddJongnoLamp(b[Steel], b[StreetLamp], xA + 0.55f, zA + 5);
            AddJongnoLamp(b[Steel], b[StreetLamp], xB - 0.55f, zB - 5);
            AddJongnoTrafficSignal(b[Steel], b[LanternGlow], b[SignalGreen], xA + 0.62f, zA + 1.1f, true);
            AddJongnoTrafficSignal(b[Steel], b[LanternGlow], b[SignalGreen], xB - 0.62f, zB - 1.1f, false);
            // The plates go at the same x and z as the signals above. Crossing and road numbers
            // follow the corner, while block numbers stay this block's own: for r 2 and c 2 the
            // first call passes crossing 1, 1 and the second 2, 2, both with block 1, 1.
            AddJongnoSignalPlates(*signs, b[Steel], xA + 0.62f, zA + 1.1f, true, c - 1, r - 1, c - 1, r - 1, r - 1,
                                  c - 1);
            AddJongnoSignalPlates(*signs, b[Steel], xB - 0.62f, zB - 1.1f, false, c, r, c, r - 1, r, c - 1);

            // Far below any z in the district, so with no furniture on that side the distance test
            // in the tree loops never skips a tree.
            float westExclusion = -999, eastExclusion = -999;
            // Column 1 gets a stall and column 2 a bus shelter in rows 1 and 3; column 2 has a
            // subway entrance in rows 2 and 4. The z of each is kept so that trees leave it room.
            if (c == 1 && (r == 1 || r == 3)) {
                AddPojangmachaStall(b[Tarp], b[Cedar], b[Hanji], b[Steel], xA + 1.15f, zM + 5.8f);
                westExclusion = zM + 5.8f;
            } else if (c == 2 && (r == 1 || r == 3)) {
                AddJongnoBusShelter(b[Steel], b[TowerWindows], b[Cyan], xB - 1.05f, zM - 2);
                eastExclusion = zM - 2;
            } else if (c == 2) {
                AddSeoulSubwayEntrance(photos, b[Steel], b[TowerWindows], b[Badge], b[Gold], xA + 1.1f, zA + 8.5f);
                westExclusion = zA + 8.5f;
            }

            // One counter runs through the west row and on into the east row. It also advances for
            // a skipped place, so clearing one tree does not change the species of those after it.
            int k = JongnoPlan::TreeCounterStart(r, c);
            // Together with eastFringe below this picks the two sides of one street, X[1], from
            // the second row of blocks on.
            const bool westFringe = c == 2 && r > 1;
            const float westX = xA + 1.05f;
            // The first tree, at zA + 7.5, stands 2.5 past the lamp at zA + 5. The east row
            // mirrors these limits because its lamp is near zB.
            for (float z = zA + 7.5f; z <= zB - 5.5f; z += westFringe ? fringeSpacing : blockSpacing, ++k) {
                if (std::fabs(z - (zA + 5)) < 2.4f || std::fabs(z - westExclusion) < 4.2f ||
                    signs->NearPole(westX, z, 4))
                    continue;
                // Zelkovas take every second place in column 1 and every fourth elsewhere; the
                // rest are ginkgos.
                PromenadeMesh& foliage = westFringe ? b[Fringe]
                                         : c == 1   ? (k % 2 == 1 ? b[Zelkova] : b[Ginkgo])
                                                    : (k % 4 == 3 ? b[Zelkova] : b[Ginkgo]);
                float scale = westFringe ? 0.74f : (c == 1 ? 1.08f : 1.32f);
                AddJongnoStreetTree(b[Cedar], foliage, b[Stone], westX, z, scale, westFringe);
            }
            const bool eastFringe = c == 1 && r > 1;
            const float eastX = xB - 1.05f;
            for (float z = zA + 5.5f; z <= zB - 7.5f; z += eastFringe ? fringeSpacing : blockSpacing, ++k) {
                if (std::fabs(z - (zB - 5)) < 2.4f || std::fabs(z - eastExclusion) < 4.2f ||
                    signs->NearPole(eastX, z, 4))
                    continue;
                PromenadeMesh& foliage = eastFringe ? b[Fringe] : (k % 4 == 2 ? b[Zelkova] : b[Ginkgo]);
                AddJongnoStreetTree(b[Cedar], foliage, b[Stone], eastX, z, eastFringe ? 0.74f : 1.3f, eastFringe);
            }

            // Lots are set back 2 from the block's edge, and 1.2 either side of zM leaves an alley
            // 2.4 wide between them. In column 1 the lantern garland hangs along that alley.
            const float x0 = xA + 2, x1 = xB - 2;
            const float southZ0 = zA + 2, southZ1 = zM - 1.2f, northZ0 = zM + 1.2f, northZ1 = zB - 2;
            if (c == 1) {
                BuildHanokLot(jongnoDistrict, photos, b[Giwa], b[Cedar], b[Stone], b[Hanji], b[LanternGlow], *signs,
                              x0, x1, southZ0, southZ1, seed);
                BuildHanokLot(jongnoDistrict, photos, b[Giwa], b[Cedar], b[Stone], b[Hanji], b[LanternGlow], *signs,
                              x0, x1, northZ0, northZ1, seed + 1);
                AddOverheadLanternGarland(b[Steel], b[LanternGlow], b[Gold], x0, x1, zM, 5.45f);
            } else {
                // Pools are named by street: ns for the two beside the block, ew for the one each
                // lot fronts. For r 2 and c 3 they are ns2 and ns3, then ew1 for the south lot and
                // ew2 for the north. The last argument, -1 or 1, matches that side.
                const auto* left = signs->Pool("ns" + std::to_string(c - 1));
                const auto* right = signs->Pool("ns" + std::to_string(c));
                BuildJongnoTowerLot(jongnoDistrict, geo, photos, b[Slate], b[Concrete], b[Steel], b[TowerWindows],
                                    b[Giwa], b[Hanji], b[Jewellery], b[LanternGlow], neons[seed % 3], x0, x1, southZ0,
                                    southZ1, seed, *signs, left, right, signs->Pool("ew" + std::to_string(r - 1)), -1);
                BuildJongnoTowerLot(jongnoDistrict, geo, photos, b[Slate], b[Concrete], b[Steel], b[TowerWindows],
                                    b[Giwa], b[Hanji], b[Jewellery], b[LanternGlow], neons[(seed + 1) % 3], x0, x1,
                                    northZ0, northZ1, seed + 1, *signs, left, right,
                                    signs->Pool("ew" + std::to_string(r)), 1);
            }
            co_yield NextSlice;
        }
    }

    // ---- East row of towers, continuing the running seed
    for (int i = 0; i <= 5; ++i) {
        float fi = static_cast<float>(i);
        // Only the street to the west has a sign pool here, so the others are null and the side is
        // 0. Lots are 32 deep at 42 apart, with gaps of 10.
        BuildJongnoTowerLot(jongnoDistrict, geo, photos, b[Slate], b[Concrete], b[Steel], b[TowerWindows], b[Giwa],
                            b[Hanji], b[Jewellery], b[LanternGlow], neons[i % 3], 136, 158, 42 * fi - 6, 42 * fi + 26,
                            seed + i, *signs, signs->Pool("ns3"), nullptr, nullptr, 0);
        co_yield NextSlice;
    }

    // ---- Signs, photographs, gates, far scenery, then the batches
    // Each tile's casters, of every material, cast as one batch.
    JongnoBatches::ShadowTiles shadows;
    // Still adds to the steel batch, so it has to come before the batches are taken below.
    signs->BuildOverhead(b[Steel], false);
    co_yield NextSlice;
    std::shared_ptr<Material> photoMaterial = JongnoPhotoMaterial();  // two atlases to load
    co_yield NextSlice;
    // Every batch is complete: they are warped and cut into tiles on a
    // worker, in the order their tiles are made below, while this waits a
    // frame at a time. The sign sheets span the district like its batches.
    JongnoBatches::CutWork work;
    // The order of these pushes is relied on later: sign sheets, then the photographs, then b in
    // Batch order.
    for (PromenadeMesh& sheet : signs->sheets) work.batches.push_back(JongnoBatches::TakeBatch(sheet, false, &shadows));
    work.batches.push_back(JongnoBatches::TakePhotoBatch(photos, "Jongno photographed street elevations",
                                                         photoMaterial, true, &shadows));
    for (PromenadeMesh& batch : b) work.batches.push_back(JongnoBatches::TakeBatch(batch, &batch == &b[Asphalt], &shadows));
    // Moved only now because each call above was given the address of shadows. From here on the
    // casters are reached through the work the worker returns.
    work.shadows = std::move(shadows);
    // The wait below polls without blocking. CutAside must start its work at once, since a
    // deferred future never reports ready and the loop would not end.
    std::future<JongnoBatches::CutWork> cutting = JongnoBatches::CutAside(std::move(work));
    while (cutting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_yield NextFrame;
    JongnoBatches::CutWork cut = cutting.get();
    // With three sheets the photographs are batch 3 and b[Asphalt] is batch 4. The first loop
    // therefore includes photoBatch and the later one starts just after it.
    const size_t photoBatch = signs->sheets.size();
    // Each step of the inner job is passed on as a slice of this one. The cut batches live in this
    // job's frame, so they outlast the pauses.
    for (size_t i = 0; i <= photoBatch; ++i)
        for (BuildJob tiles = JongnoBatches::MakeTilesSteps(cut.batches[i], jongnoDistrict); tiles.Step();)
            co_yield NextSlice;
    donhwamun = PhotoGate(false);
    co_yield NextSlice;
    gwanghwamun = PhotoGate(true);
    co_yield NextSlice;
    BuildSouthernSkyline();
    co_yield NextSlice;
    for (size_t i = photoBatch + 1; i < cut.batches.size(); ++i)
        for (BuildJob tiles = JongnoBatches::MakeTilesSteps(cut.batches[i], jongnoDistrict); tiles.Step();)
            co_yield NextSlice;
    for (BuildJob casters = cut.shadows.BuildSteps(jongnoDistrict); casters.Step();) co_yield NextSlice;

    // ---- Course props
    jongnoStartLine = BuildStartLine(jongnoDistrict, "Jongno start");
    // Fills jongnoDestinationPlaques, which the loop below needs for its material swap.
    jongnoFinishLine = BuildMeetingPoint(jongnoDistrict, "Jongno finish", jongnoDestinationPlaques);
    co_yield NextSlice;
    // The meeting point's enamel carries the Busan atlas; the Jongno plaques
    // swap in their own.
    auto plaqueMat = std::make_shared<Material>(signEnamel ? *signEnamel : *surface, "Jongno destinations");
    auto atlas = Texture2D::Load("Jongno/Destinations");
    if (!atlas) Log::Warning("World texture \"Jongno/Destinations\" is missing");
    plaqueMat->SetMainTexture(atlas);
    // All plaques share one new material. It is a copy, so the Busan plaques keep their own
    // picture.
    for (MeshRenderer* plaque : jongnoDestinationPlaques)
        if (plaque) plaque->SetSharedMaterial(plaqueMat);
    jongnoFirstHurdle = CopyHurdle(jongnoDistrict);
    jongnoSecondHurdle = CopyHurdle(jongnoDistrict);
}

}  // namespace vestrel
