/*
 * Exercises the resource types on the CPU side: meshes, textures, cubemaps, materials and shader
 * headers. Most tests build a small object, change it through its setters and read it back, or
 * hand it input that does not fit and expect an ArgumentError, a false or a null, with the old
 * contents still in place. No GL context is needed; the two tests about dropping CPU data install
 * a NullBackend in the static Graphics state and take it out again at the end, so that later tests
 * start without one.
 */
#include <gtest/gtest.h>

#include "engine/core/ArgumentError.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Texture2D.h"

using namespace vestrel;

namespace {

// Lays (cols + 1) * (rows + 1) vertices on the y = 0 plane, row by row and one unit apart, so
// corner (x, y) has index y * (cols + 1) + x. Vertices go in before triangles because SetTriangles
// refuses an index past the current vertex count.
std::unique_ptr<Mesh> Grid(int cols, int rows) {
    auto m = std::make_unique<Mesh>();
    std::vector<Vector3> v;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= cols; ++x) v.push_back({float(x), 0, float(y)});
    std::vector<int> t;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            int i = y * (cols + 1) + x;
            // Two triangles per cell share the edge from i + 1 to i + cols + 1. For Grid(2, 1) the
            // first cell has i = 0 and gives 0, 3, 1 and 1, 3, 4. Swapping two corners would turn
            // the normals to face down.
            t.insert(t.end(), {i, i + cols + 1, i + 1, i + 1, i + cols + 1, i + cols + 2});
        }
    m->SetVertices(v);
    m->SetTriangles(t);
    return m;
}

}  // namespace

TEST(Mesh, RoundTripsAttributesAndIndices) {
    auto m = Grid(2, 1);
    std::vector<Vector2> uv(m->vertexCount(), Vector2(0.25f, 0.75f));
    m->SetUVs(0, uv);
    m->SetColors(std::vector<Color>(m->vertexCount(), Color::red));
    EXPECT_EQ(m->vertexCount(), 6);
    EXPECT_EQ(m->GetTriangles(), (std::vector<int>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
    EXPECT_EQ(m->uv()[5], Vector2(0.25f, 0.75f));
    EXPECT_EQ(m->colors()[0], Color::red);
    EXPECT_EQ(m->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(m->bounds().max(), Vector3(2, 0, 1));
    m->RecalculateNormals();
    // Triangles wound by the left-handed rule face +y here.
    for (const auto& n : m->normals()) EXPECT_EQ(n, Vector3::up);
    EXPECT_EQ(m->indexFormat(), IndexFormat::UInt16);
}

TEST(Mesh, IndicesBeyond16BitsSwitchTo32Bit) {
    auto m = Grid(300, 230);  // 301 * 231 = 69,531 vertices
    ASSERT_GT(m->vertexCount(), 65535);
    EXPECT_EQ(m->indexFormat(), IndexFormat::UInt32);
    auto t = m->GetTriangles();
    EXPECT_EQ(*std::max_element(t.begin(), t.end()), m->vertexCount() - 1);  // no wrap at 65,536
    // The largest index is 69,530, so narrowing must be refused. The small grid below shows the
    // opposite direction, where widening is allowed and stays.
    EXPECT_THROW(m->SetIndexFormat(IndexFormat::UInt16), ArgumentError);

    auto small = Grid(2, 2);
    EXPECT_EQ(small->indexFormat(), IndexFormat::UInt16);
    small->SetIndexFormat(IndexFormat::UInt32);
    EXPECT_EQ(small->indexFormat(), IndexFormat::UInt32);
}

TEST(Mesh, RefusesArraysThatDoNotFit) {
    auto m = Grid(1, 1);
    // A 1 by 1 grid has four vertices, so 3 is the last valid index and 4 the first refused.
    EXPECT_THROW(m->SetTriangles({0, 1, 4}), ArgumentError);  // index past the vertices
    EXPECT_THROW(m->SetTriangles({0, 1}), ArgumentError);     // not whole triangles
    EXPECT_THROW(m->SetNormals({Vector3::up}), ArgumentError);
    EXPECT_THROW(m->SetVertices({Vector3::zero}), ArgumentError);  // triangles would dangle
    EXPECT_THROW(m->SetTriangles({0, 1, 2}, 1), ArgumentError);     // no such submesh
    m->SetSubMeshCount(2);
    m->SetTriangles({0, 2, 1}, 1);
    // The count runs over both submeshes: two triangles from the grid and one just added.
    EXPECT_EQ(m->TriangleCount(), 3);
    // The last argument is a base added to each index, so 0, 1, 2 is checked as 2, 3, 4.
    EXPECT_THROW(m->SetTriangles({0, 1, 2}, 0, false, 2), ArgumentError);  // 4 past the vertices once based
    EXPECT_THROW(m->SetTriangles({0, 1, -1}, 0), ArgumentError);
    EXPECT_EQ(m->TriangleCount(), 3);  // a refused list leaves the submesh as it was
}

// Fewer vertices are refused only while some submesh still reaches past
// them, whichever submesh held the largest index before.
TEST(Mesh, VerticesFollowTheLargestIndexOfEverySubmesh) {
    auto m = Grid(2, 1);  // six vertices, indices up to 5
    m->SetSubMeshCount(2);
    m->SetTriangles({0, 1, 3}, 1);
    m->SetTriangles({0, 2, 1}, 0);  // the submesh that reached 5 now stops at 2
    EXPECT_THROW(m->SetVertices(std::vector<Vector3>(3)), ArgumentError);  // submesh 1 reaches 3
    // Four vertices are just enough, since submesh 1 uses index 3.
    m->SetVertices(std::vector<Vector3>(4));
    // Removing submesh 1 takes its index 3 out of the check, so three vertices now fit the 0, 2, 1
    // that remains.
    m->SetSubMeshCount(1);
    m->SetVertices(std::vector<Vector3>(3));
    // With a base of -1 the list 1, 2, 2 becomes 0, 1, 1, which needs only two vertices.
    // GetTriangles returns the indices with the base already added.
    m->SetTriangles({1, 2, 2}, 0, false, -1);
    m->SetVertices(std::vector<Vector3>(2));
    EXPECT_EQ(m->GetTriangles(), (std::vector<int>{0, 1, 1}));
}

TEST(Mesh, DroppingTheCpuCopyKeepsCountsAndWaitsForABackend) {
    Graphics::SetBackend(nullptr);
    auto m = Grid(2, 2);
    m->UploadAndDropCpuCopy();
    EXPECT_TRUE(m->isReadable());  // nothing to upload to yet: the data must not be lost
    Graphics::SetBackend(std::make_unique<NullBackend>());
    // Preparing the mesh does the upload that was asked for earlier, and only then is the CPU copy
    // released.
    Graphics::backend()->PrepareMesh(*m);
    EXPECT_FALSE(m->isReadable());
    EXPECT_TRUE(m->vertices().empty());
    // Counts and bounds outlive the arrays: 2 * 2 cells of two triangles make 8. Reading the
    // indices themselves throws instead of returning an empty list.
    EXPECT_EQ(m->TriangleCount(), 8);
    EXPECT_EQ(m->bounds().max(), Vector3(2, 0, 2));
    EXPECT_THROW(m->GetTriangles(), std::logic_error);
    Graphics::SetBackend(nullptr);
}

TEST(Mesh, BlendShapeFramesMustGrowAndFit) {
    auto m = Grid(1, 1);
    m->AddBlendShapeFrame("Smile", 100, std::vector<Vector3>(4, Vector3::up));
    EXPECT_EQ(m->GetBlendShapeIndex("Smile"), 0);
    EXPECT_EQ(m->GetBlendShapeIndex("Frown"), -1);
    // Weights must rise within one shape, so 50 after 100 is refused. The next line fails for
    // another reason: three deltas for four vertices.
    EXPECT_THROW(m->AddBlendShapeFrame("Smile", 50, std::vector<Vector3>(4)), ArgumentError);
    EXPECT_THROW(m->AddBlendShapeFrame("Frown", 100, std::vector<Vector3>(3)), ArgumentError);
}

TEST(Texture2D, PngAndJpegRoundTrip) {
    Texture2D tex(5, 3);
    std::vector<Color32> px(15);
    // Each pixel differs in every channel and no value wraps: the last is (238, 115, 42, 114). A
    // flipped row, a swapped channel or a lost alpha would therefore show.
    for (int i = 0; i < 15; ++i) px[i] = Color32(uint8_t(i * 17), uint8_t(255 - i * 10), uint8_t(i * 3), uint8_t(100 + i));
    tex.SetPixels32(px);
    auto png = tex.EncodeToPNG();
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 5);
    EXPECT_EQ(back.height(), 3);
    EXPECT_EQ(back.GetPixels32(), px);  // bottom row stays the bottom row

    // JPEG is lossy, so this half uses one flat colour and a tolerance where the PNG half compares
    // exactly.
    Texture2D flat(16, 16);
    flat.SetPixels(std::vector<Color>(256, Color(0.8f, 0.4f, 0.2f, 1)));
    auto jpg = flat.EncodeToJPG(95);
    ASSERT_TRUE(ImageCodec::IsJpeg(jpg));
    Texture2D j(1, 1);
    ASSERT_TRUE(j.LoadImage(jpg));
    Color c = j.GetPixel(8, 8);
    EXPECT_NEAR(c.r, 0.8f, 0.02f);
    EXPECT_NEAR(c.g, 0.4f, 0.02f);
    EXPECT_NEAR(c.b, 0.2f, 0.02f);
}

TEST(Texture2D, BadBytesLeaveTheTextureAlone) {
    Texture2D tex(2, 2);
    tex.SetPixel(1, 1, Color::red);
    // The right signature with nonsense after it gets past a check of the first bytes, so the
    // decoder itself has to fail.
    std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
    EXPECT_FALSE(tex.LoadImage(junk));
    EXPECT_FALSE(tex.LoadImage(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0}));
    // A successful load resizes the texture to the image, so an unchanged size and pixel show that
    // nothing was replaced before the failure was known.
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.GetPixel(1, 1), Color::red);
    EXPECT_THROW(tex.SetPixels(std::vector<Color>(3)), ArgumentError);
}

TEST(Texture2D, NotReadableAfterApplyOnABackend) {
    Graphics::SetBackend(std::make_unique<NullBackend>());
    Texture2D tex(4, 4, TextureFormat::RGBAHalf, true);
    tex.SetPixel(0, 0, Color(2.5f, 0, 0, 1));  // float formats keep values above 1
    EXPECT_EQ(tex.GetPixel(0, 0).r, 2.5f);
    // A 4 by 4 texture has levels of 4, 2 and 1.
    EXPECT_EQ(tex.mipmapCount(), 3);
    tex.Apply(true, true);
    EXPECT_FALSE(tex.isReadable());
    EXPECT_TRUE(tex.floatPixels().empty());
    EXPECT_THROW(tex.GetPixel(0, 0), std::logic_error);
    Graphics::SetBackend(nullptr);
}

TEST(Cubemap, FacesRoundTripAndRefuseBadInput) {
    Cubemap cube(4, TextureFormat::RGBAHalf, true);
    std::vector<Color> face(16, Color(0.1f, 0.2f, 0.3f, 1));
    // One texel unlike the rest catches a changed order, and its 1.5 would not survive a clamp to
    // 1.
    face[5] = Color(1.5f, 0, 0, 1);
    cube.SetPixels(face, CubemapFace::NegativeZ);
    EXPECT_EQ(cube.GetPixels(CubemapFace::NegativeZ), face);
    EXPECT_EQ(cube.mipmapCount(), 3);
    EXPECT_THROW(cube.SetPixels(std::vector<Color>(15), CubemapFace::PositiveX), ArgumentError);
    // Level 1 of a 4 by 4 face is 2 by 2 and takes 4 colours, not 16.
    EXPECT_THROW(cube.SetPixels(face, CubemapFace::PositiveX, 1), ArgumentError);
    // Faces are numbered 0 to 5, so 6 is the first value out of range.
    EXPECT_THROW(cube.SetPixels(face, static_cast<CubemapFace>(6)), ArgumentError);
}

TEST(Material, CopiesPropertiesKeywordsQueueAndPasses) {
    Shader* s = Shader::FromSource("test/props", R"(#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _Smoothness float 0.5
#pragma vestrel keywords _EMISSION
#pragma vestrel pass ShadowCaster
void main() {}
)");
    ASSERT_NE(s, nullptr);
    Material base(s);
    EXPECT_EQ(base.GetFloat("_Smoothness"), 0.5f);  // the shader's default
    EXPECT_EQ(base.color(), Color::white);
    base.SetColor("_BaseColor", Color::red);
    base.SetMainTextureScale({0.84f, 0.84f});
    // The copy is taken after base was edited, so it must carry the red and the scale. Everything
    // set on it afterwards must leave base alone.
    Material copy(base);
    copy.name = "White road enamel";
    copy.SetFloat("_Smoothness", 0.36f);
    copy.EnableKeyword("_EMISSION");
    copy.EnableKeyword("_SURFACE_TYPE_TRANSPARENT");  // not a variant of this shader
    copy.SetShaderPassEnabled("ShadowCaster", false);
    copy.SetRenderQueue(2965);
    EXPECT_EQ(copy.color(), Color::red);
    EXPECT_EQ(copy.mainTextureScale(), Vector2(0.84f, 0.84f));
    EXPECT_EQ(base.GetFloat("_Smoothness"), 0.5f);
    // The key holds only keywords the shader declares, while the material still remembers the
    // other one as enabled.
    EXPECT_EQ(copy.variantKey(), "_EMISSION");
    EXPECT_TRUE(copy.IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
    EXPECT_FALSE(copy.GetShaderPassEnabled("ShadowCaster"));
    EXPECT_TRUE(base.GetShaderPassEnabled("ShadowCaster"));
    EXPECT_EQ(copy.renderQueue(), 2965);
    EXPECT_EQ(base.renderQueue(), 2000);
    EXPECT_NE(copy.id(), base.id());
}

TEST(Material, SurfaceAndBlendNumbersGiveTheRenderState) {
    Shader* s = Shader::FromSource("test/state", "void main() {}\n");
    // The third row sets 5 and 1 outright, which read as SrcAlpha and One. The fourth gives only
    // surface 1 and blend 2 and must reach the same state and queue, so the explicit numbers are
    // optional.
    struct Case {
        float surface, blend;
        int src, dst, zwrite;  // -1: not set
        RenderState want;
        int queue;
    } cases[] = {
        {0, 0, -1, -1, -1, {false, BlendFactor::One, BlendFactor::Zero, true, CullMode::Back}, 2000},
        {1, 0, 5, 10, 0, {true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, false, CullMode::Back}, 3000},
        {1, 2, 5, 1, 0, {true, BlendFactor::SrcAlpha, BlendFactor::One, false, CullMode::Back}, 3000},
        {1, 2, -1, -1, -1, {true, BlendFactor::SrcAlpha, BlendFactor::One, false, CullMode::Back}, 3000},
    };
    for (const auto& c : cases) {
        // A new material for each row keeps numbers from an earlier row out of the unset ones.
        Material m(s);
        m.SetFloat("_Surface", c.surface);
        m.SetFloat("_Blend", c.blend);
        if (c.src >= 0) m.SetInt("_SrcBlend", c.src);
        if (c.dst >= 0) m.SetInt("_DstBlend", c.dst);
        if (c.zwrite >= 0) m.SetInt("_ZWrite", c.zwrite);
        EXPECT_EQ(m.renderState(), c.want) << c.surface << " " << c.blend;
        EXPECT_EQ(m.renderQueue(), c.queue);
    }
    Material both(s);
    both.SetInt("_Cull", 0);
    EXPECT_EQ(both.renderState().cull, CullMode::Off);
}

TEST(Shader, MalformedHeaderIsRefused) {
    // An unknown property type and an unknown directive both give null, not an exception.
    EXPECT_EQ(Shader::FromSource("test/bad", "#pragma vestrel property _X colour 1\n"), nullptr);
    EXPECT_EQ(Shader::FromSource("test/bad2", "#pragma vestrel frobnicate\n"), nullptr);
    EXPECT_EQ(Shader::Find("no/such/shader"), nullptr);
}
