// Shared by every material shader: the engine's uniforms, vertex inputs and
// the lighting, shadow, ambient and fog helpers. Colours arrive linear.
uniform mat4 vestrel_ObjectToWorld;
uniform mat3 vestrel_NormalMatrix;
uniform mat4 vestrel_MatrixV;
uniform mat4 vestrel_MatrixP;
uniform mat4 vestrel_MatrixVP;
uniform vec3 vestrel_CameraPos;
uniform float vestrel_ReceiveShadows;

uniform vec3 vestrel_MainLightDir;   // the way the light travels
uniform vec3 vestrel_MainLightColor;
uniform highp sampler2DShadow vestrel_ShadowMap;
uniform vec4 vestrel_ShadowParams;   // strength, soft, texel size of the whole map, on
uniform float vestrel_ShadowDistance;
// Cascades, nearest first; more than one share the map as a 2 x 2 grid.
uniform int vestrel_CascadeCount;
uniform mat4 vestrel_WorldToShadow[4];
uniform vec4 vestrel_CascadeEnd;
uniform vec4 vestrel_CascadeDepthBias;
uniform vec4 vestrel_CascadeNormalBias;

uniform int vestrel_LightCount;
uniform vec4 vestrel_LightPos[4];    // w 1: position, w 0: direction toward the light
uniform vec3 vestrel_LightColor[4];
uniform vec3 vestrel_LightSpotDir[4];
uniform vec3 vestrel_LightAtten[4];  // 1/range^2, cos outer, 1/(cos inner - cos outer)
uniform vec4 vestrel_LightLayerOn;   // per light: 1 when it reaches this object's layer
uniform float vestrel_MainLightLayerOn;

uniform int vestrel_AmbientMode;     // 0 trilight, 1 flat, 2 spherical harmonics
uniform vec3 vestrel_AmbientSky;
uniform vec3 vestrel_AmbientEquator;
uniform vec3 vestrel_AmbientGround;
uniform vec3 vestrel_SH[9];
uniform samplerCube vestrel_ReflectionCube;
uniform vec3 vestrel_ReflectionParams;  // intensity, mip count, present

uniform vec3 vestrel_FogColor;
uniform vec4 vestrel_FogParams;      // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end

#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Tangent;
layout(location = 3) in vec2 a_UV0;
layout(location = 4) in vec2 a_UV1;
layout(location = 5) in vec4 a_Color;
layout(location = 6) in vec4 a_BoneIndices;
layout(location = 7) in vec4 a_BoneWeights;

#ifdef VESTREL_SKINNING
// Up to 256 bones, each the three rows of an affine matrix into object space,
// in a uniform block: plain uniforms would not hold an idol's 100 to 150.
layout(std140) uniform VestrelBones {
    vec4 vestrel_Bones[768];
};
uniform int vestrel_BonesPerVertex;  // 1 to 4: the quality setting's skin weights
uniform int vestrel_BoneCount;       // bones the draw has; weights on others are dropped, as on the CPU
mat4 BoneMatrix(float index) {
    int i = int(index + 0.5) * 3;
    return transpose(mat4(vestrel_Bones[i], vestrel_Bones[i + 1], vestrel_Bones[i + 2], vec4(0.0, 0.0, 0.0, 1.0)));
}
float KeptWeight(float index, float weight) {
    return index > -0.5 && index < float(vestrel_BoneCount) - 0.5 ? weight : 0.0;
}
mat4 SkinMatrix() {
    vec4 w = vec4(KeptWeight(a_BoneIndices.x, a_BoneWeights.x), KeptWeight(a_BoneIndices.y, a_BoneWeights.y),
                  KeptWeight(a_BoneIndices.z, a_BoneWeights.z), KeptWeight(a_BoneIndices.w, a_BoneWeights.w));
    if (vestrel_BonesPerVertex < 4) w.w = 0.0;
    if (vestrel_BonesPerVertex < 3) w.z = 0.0;
    if (vestrel_BonesPerVertex < 2) w.y = 0.0;
    float total = w.x + w.y + w.z + w.w;
    // A vertex no kept bone holds stays where it was bound, as CPU skinning leaves it.
    if (total <= 0.0) return mat4(1.0);
    w /= total;  // the kept weights still sum to one
    return BoneMatrix(a_BoneIndices.x) * w.x + BoneMatrix(a_BoneIndices.y) * w.y +
           BoneMatrix(a_BoneIndices.z) * w.z + BoneMatrix(a_BoneIndices.w) * w.w;
}
#endif

// The object-space position and normal, after skinning when the draw is skinned.
vec3 ObjectPosition() {
#ifdef VESTREL_SKINNING
    return (SkinMatrix() * vec4(a_Position, 1.0)).xyz;
#else
    return a_Position;
#endif
}
vec3 ObjectNormal() {
#ifdef VESTREL_SKINNING
    return mat3(SkinMatrix()) * a_Normal;
#else
    return a_Normal;
#endif
}
#endif

#ifdef FRAGMENT
vec3 AmbientLight(vec3 n) {
    if (vestrel_AmbientMode == 2) {
        // Real spherical harmonics, bands 0 to 2, coefficients of irradiance.
        vec3 c = vestrel_SH[0] * 0.282095;
        c += vestrel_SH[1] * 0.488603 * n.y + vestrel_SH[2] * 0.488603 * n.z + vestrel_SH[3] * 0.488603 * n.x;
        c += vestrel_SH[4] * 1.092548 * n.x * n.y + vestrel_SH[5] * 1.092548 * n.y * n.z;
        c += vestrel_SH[6] * 0.315392 * (3.0 * n.z * n.z - 1.0);
        c += vestrel_SH[7] * 1.092548 * n.x * n.z + vestrel_SH[8] * 0.546274 * (n.x * n.x - n.y * n.y);
        return max(c, vec3(0.0));
    }
    if (vestrel_AmbientMode == 1) return vestrel_AmbientSky;
    float up = n.y;
    vec3 sky = vestrel_AmbientSky * max(up, 0.0);
    vec3 ground = vestrel_AmbientGround * max(-up, 0.0);
    return sky + ground + vestrel_AmbientEquator * (1.0 - abs(up));
}

float MainLightShadow(vec3 worldPos, vec3 n) {
    if (vestrel_ShadowParams.w < 0.5 || vestrel_ReceiveShadows < 0.5) return 1.0;
    float dist = length(worldPos - vestrel_CameraPos);
    if (dist > vestrel_ShadowDistance) return 1.0;
    int c = 0;
    for (int k = 0; k < 3; ++k)
        if (k < vestrel_CascadeCount - 1 && dist > vestrel_CascadeEnd[k]) c = k + 1;
    vec4 s = vestrel_WorldToShadow[c] * vec4(worldPos + n * vestrel_CascadeNormalBias[c], 1.0);
    s.xyz /= s.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    s.z -= vestrel_CascadeDepthBias[c];
    float tileScale = vestrel_CascadeCount > 1 ? 0.5 : 1.0;
    vec2 tileOffset = vestrel_CascadeCount > 1 ? vec2(float(c % 2), float(c / 2)) * 0.5 : vec2(0.0);
    float t = vestrel_ShadowParams.z;
    // Keep the filter taps inside this cascade's tile.
    vec2 uv = clamp(s.xy, vec2(1.5 * t / tileScale), vec2(1.0 - 1.5 * t / tileScale)) * tileScale + tileOffset;
    float lit;
    if (vestrel_ShadowParams.y > 0.5) {
        lit = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) lit += texture(vestrel_ShadowMap, vec3(uv + vec2(x, y) * t, s.z));
        lit /= 9.0;
    } else {
        lit = texture(vestrel_ShadowMap, vec3(uv, s.z));
    }
    // Fade out over the last tenth of the shadow distance instead of ending in a line.
    float fade = clamp((vestrel_ShadowDistance - dist) / (0.1 * vestrel_ShadowDistance), 0.0, 1.0);
    return mix(1.0, lit, vestrel_ShadowParams.x * fade);
}

vec3 ApplyFog(vec3 color, vec3 worldPos, vec3 fogColor) {
    int mode = int(vestrel_FogParams.x + 0.5);
    if (mode == 0) return color;
    float d = length(worldPos - vestrel_CameraPos);
    float f;
    if (mode == 1) f = (vestrel_FogParams.w - d) / max(vestrel_FogParams.w - vestrel_FogParams.z, 0.0001);
    else if (mode == 2) f = exp(-vestrel_FogParams.y * d);
    else { float k = vestrel_FogParams.y * d; f = exp(-k * k); }
    return mix(fogColor, color, clamp(f, 0.0, 1.0));
}

// Specular of a GGX lobe in the compact form mobile renderers use.
float SpecularTerm(vec3 n, vec3 l, vec3 v, float roughness) {
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    float lh = max(dot(l, h), 0.0);
    float a2 = roughness * roughness;
    float d = nh * nh * (a2 - 1.0) + 1.00001;
    return a2 / (d * d * max(0.1, lh * lh) * (roughness * 4.0 + 2.0));
}

vec3 DirectLight(vec3 n, vec3 v, vec3 l, vec3 radiance, vec3 diffuse, vec3 specular, float roughness) {
    float nl = max(dot(n, l), 0.0);
    return (diffuse + specular * SpecularTerm(n, l, v, roughness)) * radiance * nl;
}

vec3 AdditionalLights(vec3 worldPos, vec3 n, vec3 v, vec3 diffuse, vec3 specular, float roughness) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= vestrel_LightCount) break;
        vec4 lp = vestrel_LightPos[i];
        vec3 toLight = lp.xyz - worldPos * lp.w;
        float d2 = max(dot(toLight, toLight), 0.0001);
        vec3 l = toLight * inversesqrt(d2);
        float atten = 1.0;
        if (lp.w > 0.5) {
            // Inverse square, faded to nothing at the light's range.
            float k = d2 * vestrel_LightAtten[i].x;
            float window = clamp(1.0 - k * k, 0.0, 1.0);
            atten = window * window / max(d2, 0.01);
            float cd = dot(vestrel_LightSpotDir[i], -l);
            float spot = clamp((cd - vestrel_LightAtten[i].y) * vestrel_LightAtten[i].z, 0.0, 1.0);
            atten *= spot * spot;
        }
        sum += DirectLight(n, v, l, vestrel_LightColor[i] * atten * vestrel_LightLayerOn[i], diffuse, specular, roughness);
    }
    return sum;
}

vec3 Reflection(vec3 n, vec3 v, float perceptualRoughness) {
    vec3 r = reflect(-v, n);
    if (vestrel_ReflectionParams.z < 0.5) return AmbientLight(r) * vestrel_ReflectionParams.x;
    float mip = perceptualRoughness * (1.7 - 0.7 * perceptualRoughness) * max(vestrel_ReflectionParams.y - 1.0, 0.0);
    return textureLod(vestrel_ReflectionCube, r, mip).rgb * vestrel_ReflectionParams.x;
}
#endif
