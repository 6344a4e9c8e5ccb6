/*
 * Copies meshes and textures into GL objects on demand and keeps the result in each resource's gpu
 * slot. A prepare call first tests the slot against this backend's serial and the resource's
 * version and returns early when the copy is current. Otherwise it builds a new handle, which
 * takes over the GL names of an old handle made by the same backend, fills the objects and stores
 * itself in the slot. Storing it destroys the old handle, whose destructor then finds zeros for
 * the names that were taken, and GL ignores those. The backend's context must be current
 * throughout.
 */
#include "engine/render/GlesState.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Resources.h"
#include "engine/render/Cubemap.h"
#include "engine/render/GlShaderCompiler.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"


namespace vestrel {

using namespace gles;

// ---------------------------------------------------------------- resources

namespace {

// Which attributes a mesh has; the vertex buffer interleaves position, then those.
struct VertexLayout {
    bool normals, tangents, uv0, uv1, colors, bones;
    int floats;
    explicit VertexLayout(const Mesh& mesh)
        : normals(!mesh.normals().empty()), tangents(!mesh.tangents().empty()), uv0(!mesh.uv().empty()),
          uv1(!mesh.uv2().empty()), colors(!mesh.colors().empty()), bones(!mesh.boneWeights().empty()) {
        // Counted in floats, not bytes: a mesh with normals and uv0 only has 3 + 3 + 2 = 8, a
        // stride of 32 bytes.
        floats = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0) + (uv0 ? 2 : 0) + (uv1 ? 2 : 0) + (colors ? 4 : 0) +
                 (bones ? 8 : 0);
    }
};

// The write order here must stay the order of the attrib calls in SetVertexAttributes, which
// derives its offsets from it. An array that is not empty is read at each vertex index, so it
// needs vertexCount entries.
std::vector<float> PackVertices(const Mesh& mesh, const VertexLayout& l) {
    const size_t n = static_cast<size_t>(mesh.vertexCount());
    std::vector<float> data(n * static_cast<size_t>(l.floats));
    for (size_t i = 0; i < n; ++i) {
        float* d = &data[i * static_cast<size_t>(l.floats)];
        Vector3 p = mesh.vertices()[i];
        *d++ = p.x; *d++ = p.y; *d++ = p.z;
        if (l.normals) { Vector3 v = mesh.normals()[i]; *d++ = v.x; *d++ = v.y; *d++ = v.z; }
        if (l.tangents) { Vector4 v = mesh.tangents()[i]; *d++ = v.x; *d++ = v.y; *d++ = v.z; *d++ = v.w; }
        if (l.uv0) { Vector2 v = mesh.uv()[i]; *d++ = v.x; *d++ = v.y; }
        if (l.uv1) { Vector2 v = mesh.uv2()[i]; *d++ = v.x; *d++ = v.y; }
        if (l.colors) { Color c = mesh.colors()[i]; *d++ = c.r; *d++ = c.g; *d++ = c.b; *d++ = c.a; }
        // Bone indices travel as floats because the whole buffer is declared GL_FLOAT; small
        // integers are exact in that form.
        if (l.bones) {
            const BoneWeight& w = mesh.boneWeights()[i];
            *d++ = static_cast<float>(w.boneIndex0); *d++ = static_cast<float>(w.boneIndex1);
            *d++ = static_cast<float>(w.boneIndex2); *d++ = static_cast<float>(w.boneIndex3);
            *d++ = w.weight0; *d++ = w.weight1; *d++ = w.weight2; *d++ = w.weight3;
        }
    }
    return data;
}

// On the bound vertex array: the attributes the mesh has read from the bound
// buffer; the others take constant defaults.
void SetVertexAttributes(const VertexLayout& l) {
    GLsizei stride = l.floats * static_cast<GLsizei>(sizeof(float));
    // Advances only past attributes that are present, so it follows the packed layout. With
    // normals and uv0, position starts at byte 0, normal at 12 and uv0 at 24.
    size_t offset = 0;
    auto attrib = [&](int index, int size, bool present, float dx, float dy, float dz, float dw) {
        if (present) {
            glEnableVertexAttribArray(static_cast<GLuint>(index));
            glVertexAttribPointer(static_cast<GLuint>(index), size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset));
            offset += static_cast<size_t>(size) * sizeof(float);
        } else {
            // A reused vertex array may still have this attribute enabled from an earlier layout,
            // so it is switched off explicitly. The constant below is context state, not part of
            // the vertex array, so the defaults must be the same for all meshes.
            glDisableVertexAttribArray(static_cast<GLuint>(index));
            glVertexAttrib4f(static_cast<GLuint>(index), dx, dy, dz, dw);
        }
    };
    attrib(AttrPosition, 3, true, 0, 0, 0, 1);
    attrib(AttrNormal, 3, l.normals, 0, 1, 0, 0);
    attrib(AttrTangent, 4, l.tangents, 1, 0, 0, 1);
    attrib(AttrUV0, 2, l.uv0, 0, 0, 0, 0);
    attrib(AttrUV1, 2, l.uv1, 0, 0, 0, 0);
    attrib(AttrColor, 4, l.colors, 1, 1, 1, 1);
    attrib(AttrBoneIndices, 4, l.bones, 0, 0, 0, 0);
    // Together with index 0 above, a mesh without bone data is bound wholly to the first bone.
    attrib(AttrBoneWeights, 4, l.bones, 1, 0, 0, 0);
}

// Every submesh's indices one after another, 16 or 32 bits as the mesh keeps
// them; each submesh's byte offset and count go into gm.
std::vector<std::uint8_t> PackIndices(const Mesh& mesh, GlMesh& gm) {
    bool wide = mesh.indexFormat() == IndexFormat::UInt32;
    gm.indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    std::vector<std::uint8_t> indexBytes;
    for (int sm = 0; sm < mesh.subMeshCount(); ++sm) {
        const auto& idx = mesh.indices(sm);
        // Recorded before the indices are appended, so the size so far is this submesh's start.
        // Two 16-bit submeshes of 6 and 3 indices give offsets 0 and 12, and 18 bytes in all.
        gm.subMeshes.push_back({indexBytes.size(), static_cast<int>(idx.size())});
        if (wide) {
            size_t at = indexBytes.size();
            indexBytes.resize(at + idx.size() * 4);
            std::memcpy(&indexBytes[at], idx.data(), idx.size() * 4);
        } else {
            for (auto i : idx) {
                auto s = static_cast<std::uint16_t>(i);
                // Low byte first, so 0x1234 is stored as 34 12. An index above 65535 would already
                // have lost its high bits in the cast.
                indexBytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
                indexBytes.push_back(static_cast<std::uint8_t>(s >> 8));
            }
        }
    }
    return indexBytes;
}

}  // namespace

void GlesBackend::PrepareMesh(Mesh& mesh) {
    if (!mesh.gpu.StaleFor(serial())) return;
    // The insert succeeds only the first time for a mesh id, so a mesh asked for again and again
    // warns once.
    if (!mesh.isReadable()) {
        // Its data went to another backend and was dropped: nothing left to send.
        if (s_->lostMeshes.insert(mesh.id()).second)
            Log::Warning("Mesh '" + mesh.name + "' was uploaded to another renderer and dropped; not drawn");
        return;
    }
    auto gm = std::make_unique<GlMesh>();
    gm->token = s_->token;
    gm->owner = serial();
    gm->version = mesh.gpu.version;
    // Only names made by this backend may be taken over, since another backend's belong to its own
    // context. Swapping leaves zeros in the old handle, so its destructor cannot delete the
    // objects now in use.
    if (auto* old = dynamic_cast<GlMesh*>(mesh.gpu.handle.get()); old && old->owner == serial()) {
        std::swap(gm->vao, old->vao);
        std::swap(gm->vbo, old->vbo);
        std::swap(gm->ibo, old->ibo);
    } else {
        glGenVertexArrays(1, &gm->vao);
        glGenBuffers(1, &gm->vbo);
        glGenBuffers(1, &gm->ibo);
    }
    VertexLayout layout(mesh);
    std::vector<float> vertices = PackVertices(mesh, layout);
    std::vector<std::uint8_t> indices = PackIndices(mesh, *gm);
    GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Bound before the rest because the vertex array records both the attribute pointers and the
    // index buffer binding.
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), usage);
    // Each attribute pointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so vbo has to be bound by now.
    SetVertexAttributes(layout);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(), usage);
    // Unbound so that later index buffer binds do not change this mesh's vertex array.
    glBindVertexArray(0);
    mesh.gpu.handle = std::move(gm);
    // Must come last: the packing reads the CPU arrays, and glBufferData has copied the packed
    // data by now.
    if (mesh.dropAfterUpload()) mesh.DropCpuCopy();
}

namespace {

// Sets the parameters of whichever texture is bound to target on the active unit, so the caller
// binds first.
void ApplySampler(GLenum target, const Texture& t, bool hasMips, int mipLimit, bool aniso, float maxAniso,
                  int qualityAniso) {
    GLenum minF = GL_LINEAR, magF = GL_LINEAR;
    switch (t.filterMode()) {
        // A mipmap filter on a texture without its mip chain makes it incomplete, so hasMips picks
        // the minifying filter.
        case FilterMode::Point: minF = hasMips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST; magF = GL_NEAREST; break;
        case FilterMode::Bilinear: minF = hasMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
        case FilterMode::Trilinear: minF = hasMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
    }
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minF));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magF));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(WrapEnum(t.wrapModeU())));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(WrapEnum(t.wrapModeV())));
    if (target == GL_TEXTURE_CUBE_MAP) glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Skips the largest levels without a new upload. With 10 levels, a limit of 2 samples from
    // level 2 down, and a limit of 12 is held to 9, the smallest level.
    if (hasMips) glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, std::clamp(mipLimit, 0, t.mipmapCount() - 1));
    if (aniso) {
        // The quality setting can raise a texture's own level but not lower it: 2 and 8 give 8,
        // then capped at maxAniso.
        float level = static_cast<float>(std::max(t.anisoLevel(), qualityAniso));
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(level, 1.0f, maxAniso));
    }
}

std::vector<std::uint8_t> Bytes(const std::vector<Color>& c) {
    std::vector<std::uint8_t> out(c.size() * 4);
    for (size_t i = 0; i < c.size(); ++i) {
        Color32 b = Color32::FromColor(c[i]);
        out[i * 4] = b.r; out[i * 4 + 1] = b.g; out[i * 4 + 2] = b.b; out[i * 4 + 3] = b.a;
    }
    return out;
}

}  // namespace

// Brings the copy up to date before handing out its name, so the call may upload and change the
// scratch unit's binding. It returns 0 when the slot holds no texture of this backend.
unsigned GlesBackend::TextureName(Texture& texture) {
    PrepareTexture(texture);
    auto* gt = dynamic_cast<GlTexture*>(texture.gpu.handle.get());
    return gt && gt->owner == serial() ? gt->id : 0;
}

namespace {

// The render texture's colour (and depth) storage and its framebuffer; the
// names of an earlier copy of ours are reused.
void UploadRenderTexture(GlTexture* gt, GlTexture* existing, bool ours, RenderTexture* rt, bool floatTargets) {
    // Both swaps hang on the one if, through the comma; ours also guarantees that existing is not
    // null.
    if (ours) std::swap(gt->fbo, existing->fbo), std::swap(gt->depthRb, existing->depthRb);
    gt->target = GL_TEXTURE_2D;
    gt->width = rt->width();
    gt->height = rt->height();
    glBindTexture(GL_TEXTURE_2D, gt->id);
    // 8-bit targets store sRGB, as the screen does, so sampling one gives
    // linear light back; half-float ones store linear light as it is.
    bool half = rt->format() == RenderTextureFormat::ARGBHalf && floatTargets;
    gt->half = half;
    // The null pointer only reserves storage; the contents are undefined until something is drawn
    // or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_SRGB8_ALPHA8, rt->width(), rt->height(), 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    ApplySampler(GL_TEXTURE_2D, *rt, false, 0, false, 1, 0);
    if (!gt->fbo) glGenFramebuffers(1, &gt->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gt->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gt->id, 0);
    // The depth value only decides whether there is a buffer; 16 and 24 both get 24-bit storage.
    if (rt->depth() > 0) {
        if (!gt->depthRb) glGenRenderbuffers(1, &gt->depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, gt->depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt->width(), rt->height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gt->depthRb);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Render texture '" + rt->name + "': framebuffer incomplete");
    // Leaves the default framebuffer bound, not the previous one, so a caller in the middle of a
    // pass has to bind its target again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Pixels (or empty storage) at the texture's own precision, with its mip chain.
void UploadTexture2D(GlesBackend::State& s, GlTexture* gt, Texture2D* t2) {
    gt->target = GL_TEXTURE_2D;
    glBindTexture(GL_TEXTURE_2D, gt->id);
    if (t2->IsFloatFormat()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, t2->width(), t2->height(), 0, GL_RGBA, GL_FLOAT,
                     t2->floatPixels().empty() ? nullptr : t2->floatPixels().data());
    } else {
        // With the sRGB format the sampler converts to linear light on reading; plain RGBA8
        // returns the stored values.
        glTexImage2D(GL_TEXTURE_2D, 0, t2->sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, t2->width(), t2->height(), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, t2->bytePixels().empty() ? nullptr : t2->bytePixels().data());
    }
    gt->hasMips = t2->mipChain() && t2->mipmapCount() > 1;
    // Has to follow the upload of level 0, from which the smaller levels are computed.
    if (gt->hasMips) glGenerateMipmap(GL_TEXTURE_2D);
    ApplySampler(GL_TEXTURE_2D, *t2, gt->hasMips, s.quality.textureMipLimit, s.anisotropy, s.maxAnisotropy,
                 s.quality.anisotropicLevel);
    if (t2->dropAfterUpload()) t2->DropCpuCopy();
}

void UploadCubemap(GlTexture* gt, Cubemap* cube) {
    gt->target = GL_TEXTURE_CUBE_MAP;
    glBindTexture(GL_TEXTURE_CUBE_MAP, gt->id);
    bool half = cube->format() == TextureFormat::RGBAHalf || cube->format() == TextureFormat::RGBAFloat;
    // The six face enums are consecutive, in the order +X, -X, +Y, -Y, +Z, -Z, so f = 3 uploads
    // -Y. Faces are square, hence width twice.
    for (int f = 0; f < 6; ++f) {
        const auto& px = cube->facePixels(f);
        GLenum face = static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f);
        // Float pixels go to GL as they are. In the other branch the temporary from Bytes lives
        // until the end of the full call, long enough for GL to copy it.
        if (half)
            glTexImage2D(face, 0, GL_RGBA16F, cube->width(), cube->width(), 0, GL_RGBA, GL_FLOAT,
                         px.empty() ? nullptr : px.data());
        else
            glTexImage2D(face, 0, GL_SRGB8_ALPHA8, cube->width(), cube->width(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         px.empty() ? nullptr : Bytes(px).data());
    }
    gt->hasMips = cube->mipChain() && cube->mipmapCount() > 1;
    if (gt->hasMips) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    ApplySampler(GL_TEXTURE_CUBE_MAP, *cube, gt->hasMips, 0, false, 1, 0);
    if (cube->dropAfterUpload()) cube->DropCpuCopy();
}

}  // namespace

void GlesBackend::PrepareTexture(Texture& texture) {
    auto* existing = dynamic_cast<GlTexture*>(texture.gpu.handle.get());
    bool ours = existing && existing->owner == serial();
    if (ours && !texture.gpu.StaleFor(serial())) {
        // Filter or wrap changes raise only the sampler version, so the parameters are set again
        // and the pixels stay where they are.
        if (existing->samplerVersion != texture.samplerVersion() && existing->target != 0) {
            glActiveTexture(GL_TEXTURE0 + ScratchUnit);
            glBindTexture(existing->target, existing->id);
            ApplySampler(existing->target, texture, existing->hasMips, s_->quality.textureMipLimit, s_->anisotropy,
                         s_->maxAnisotropy, s_->quality.anisotropicLevel);
            existing->samplerVersion = texture.samplerVersion();
        }
        return;
    }
    auto gt = std::make_unique<GlTexture>();
    gt->token = s_->token;
    gt->owner = serial();
    gt->version = texture.gpu.version;
    // Keeps the texture name across uploads. A render texture's framebuffer and depth names are
    // taken over later, in UploadRenderTexture.
    if (ours) std::swap(gt->id, existing->id);
    if (!gt->id) glGenTextures(1, &gt->id);
    // Selected before the upload helpers run, because they bind to whichever unit is active.
    glActiveTexture(GL_TEXTURE0 + ScratchUnit);

    if (auto* rt = dynamic_cast<RenderTexture*>(&texture)) {
        UploadRenderTexture(gt.get(), existing, ours, rt, s_->floatTargets);
    } else if (auto* t2 = dynamic_cast<Texture2D*>(&texture)) {
        UploadTexture2D(*s_, gt.get(), t2);
    } else if (auto* cube = dynamic_cast<Cubemap*>(&texture)) {
        UploadCubemap(gt.get(), cube);
    }
    gt->samplerVersion = texture.samplerVersion();
    // Destroys the previous handle, so existing must not be used after this.
    texture.gpu.handle = std::move(gt);
}

}  // namespace vestrel
