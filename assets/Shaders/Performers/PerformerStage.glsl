// The stage look of a performer's outfit: the outfit picture lit like cloth,
// a silk matcap sheen laid over it ("_MatCapStrength"), and on the two leg
// pieces a knit stocking ("_StockingMode" 1, 2 over the skin tint
// "_StockingSkin", or 3 on a whole-body skin, where it covers only the legs
// below the hips): its lookup gives the yarn's tint and coverage by view
// angle and denier, with a Gaussian sheen down the shin.
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _MetallicGlossMap texture white
#pragma vestrel property _Smoothness float 0.5
#pragma vestrel property _Metallic float 0
#pragma vestrel property _MatCapTex texture black
#pragma vestrel property _MatCapStrength float 0
#pragma vestrel property _StockingMode float 0
#pragma vestrel property _StockingLut texture white
#pragma vestrel property _StockingSkin color 0.93 0.78 0.73 1
#pragma vestrel property _StockingColor color 0.06 0.05 0.09 1
#pragma vestrel property _StockingGaussA float 0.8
#pragma vestrel property _StockingGaussSigma float 0.5
#pragma vestrel property _StockingDenier float 0.2
#pragma vestrel property _StockingRimPower float 2.2
#pragma vestrel property _StockingSheen float 0.6
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform sampler2D _MetallicGlossMap;
uniform float _Smoothness;
uniform float _Metallic;
uniform sampler2D _MatCapTex;
uniform float _MatCapStrength;
uniform float _StockingMode;
uniform sampler2D _StockingLut;
uniform vec4 _StockingSkin;
uniform vec4 _StockingColor;
uniform float _StockingGaussA;
uniform float _StockingGaussSigma;
uniform float _StockingDenier;
uniform float _StockingRimPower;
uniform float _StockingSheen;

#pragma vestrel include "Include/Surface"

#ifdef VERTEX
out float v_Height;
void main() {
    vec3 p = ObjectPosition();
    v_Height = p.y;
    SurfaceVertex(p, a_UV0);
}
#endif

#ifdef FRAGMENT
in float v_Height;
void main() {
    vec4 albedo = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
    vec3 n = FacingNormal();
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float nv = clamp(dot(n, v), 0.0, 1.0);
    float smoothness = clamp(_Smoothness * texture(_MetallicGlossMap, v_UV).a, 0.0, 1.0);
    int mode = int(_StockingMode + 0.5);
    vec3 sheen = vec3(0.0);
    if (mode > 0) {
        vec4 knit = texture(_StockingLut, vec2(nv, clamp(_StockingDenier, 0.0, 1.0)));
        vec3 skin = mode == 2 ? albedo.rgb * _StockingSkin.rgb / max(max(_StockingSkin.r, _StockingSkin.g), 0.001) : albedo.rgb;
        float cover = clamp(knit.a + pow(1.0 - nv, _StockingRimPower) * 0.35, 0.0, 1.0);
        // A whole-body skin wears them from the toes to just below the hips.
        if (mode == 3) cover *= 1.0 - smoothstep(0.78, 0.84, v_Height);
        albedo.rgb = mix(skin, _StockingColor.rgb * knit.rgb * 2.0, cover);
        // The sheen peaks where the shin turns a little from the viewer.
        float x = (1.0 - nv - 0.35) / max(_StockingGaussSigma, 0.05);
        sheen = vec3(_StockingGaussA * exp(-0.5 * x * x) * _StockingSheen * 0.25);
        smoothness = max(smoothness, 0.45);
    }
    float roughness = RoughnessFromSmoothness(smoothness);
    float metallic = clamp(_Metallic, 0.0, 1.0);
    vec3 diffuse = albedo.rgb * (0.96 - 0.96 * metallic);
    vec3 specular = mix(vec3(0.04), albedo.rgb, metallic);
    float shadow = MainLightShadow(v_WorldPos, n);
    vec3 light = vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn);
    vec3 color = SurfaceLight(n, v, diffuse, specular, roughness, shadow);
    vec3 vn = normalize(mat3(vestrel_MatrixV) * n);
    vec3 matcap = texture(_MatCapTex, vn.xy * 0.5 + 0.5).rgb;
    color += matcap * albedo.rgb * _MatCapStrength * (0.4 + 0.6 * shadow);
    color += sheen * (AmbientLight(n) + light * 0.5);
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, albedo.a);
}
#endif
