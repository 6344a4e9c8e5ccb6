// Idol skin: diffuse light looked up in the shared scattering table
// ("_SkinSssLut", by N.L and the surface's curvature) so shadow edges warm
// and soften, a toned-down blush and lip ("_BlushSoften", "_LipDesaturate"),
// a fine pore pattern ("_Microdetail_*") and a ceiling under the brightest
// skin ("_SockCeiling") so legs under white socks do not glow.
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _SkinSssLut texture white
#pragma vestrel property _SkinToneTint color 1 1 1 1
#pragma vestrel property _Smoothness float 0.42
#pragma vestrel property _Microdetail_Size float 24
#pragma vestrel property _Microdetail_Strength float 0.4
#pragma vestrel property _DiffuseNormalSoftness float 0.5
#pragma vestrel property _ScatterStrength float 0.8
#pragma vestrel property _BlushSoften float 0
#pragma vestrel property _LipDesaturate float 0
#pragma vestrel property _FeatureContrast float 1
#pragma vestrel property _SkinMicroTone float 0.5
#pragma vestrel property _SockCeiling float 1
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform sampler2D _SkinSssLut;
uniform vec4 _SkinToneTint;
uniform float _Smoothness;
uniform float _Microdetail_Size;
uniform float _Microdetail_Strength;
uniform float _DiffuseNormalSoftness;
uniform float _ScatterStrength;
uniform float _BlushSoften;
uniform float _LipDesaturate;
uniform float _FeatureContrast;
uniform float _SkinMicroTone;
uniform float _SockCeiling;

#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() { SurfaceVertex(ObjectPosition(), a_UV0); }
#endif

#ifdef FRAGMENT
void main() {
    vec4 albedo = texture(_BaseMap, v_UV) * _BaseColor * _SkinToneTint * v_Color;
    float grey = dot(albedo.rgb, vec3(0.2126, 0.7152, 0.0722));
    // Strongly red texels are blush and lips: pull them toward the skin's own tone.
    float red = clamp((albedo.r - max(albedo.g, albedo.b)) * 3.0 - 0.6, 0.0, 1.0);
    albedo.rgb = mix(albedo.rgb, mix(vec3(grey), albedo.rgb, 1.0 - _LipDesaturate), red);
    albedo.rgb = mix(albedo.rgb, albedo.rgb * vec3(1.0, 1.04, 1.04), red * _BlushSoften * 0.5);
    albedo.rgb = mix(vec3(grey), albedo.rgb, _FeatureContrast);
    albedo.rgb = min(albedo.rgb, vec3(_SockCeiling));
    vec2 pores = sin(v_UV * _Microdetail_Size * 40.0);
    float micro = (pores.x * pores.y) * _Microdetail_Strength * 0.04 * _SkinMicroTone;
    albedo.rgb *= 1.0 + micro;

    vec3 n = FacingNormal();
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 l = -vestrel_MainLightDir;
    // Curvature from how fast the normal turns across the pixel.
    float curvature = clamp(length(fwidth(n)) / max(length(fwidth(v_WorldPos)), 1e-5) * 0.01, 0.0, 1.0);
    float nl = dot(n, l) * (1.0 - 0.3 * _DiffuseNormalSoftness);
    vec3 scatter = texture(_SkinSssLut, vec2(nl * 0.5 + 0.5, curvature)).rgb;
    vec3 lambert = vec3(max(nl, 0.0));
    vec3 diffuseLight = mix(lambert, scatter, clamp(_ScatterStrength, 0.0, 1.0));
    float shadow = MainLightShadow(v_WorldPos, n);
    vec3 radiance = vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn);
    float smoothness = clamp(_Smoothness, 0.0, 1.0);
    float roughness = RoughnessFromSmoothness(smoothness);
    vec3 color = albedo.rgb * 0.96 * diffuseLight * radiance;
    color += vec3(0.028) * SpecularTerm(n, l, v, roughness) * radiance * max(dot(n, l), 0.0);
    color += AdditionalLights(v_WorldPos, n, v, albedo.rgb * 0.96, vec3(0.028), roughness);
    color += AmbientLight(n) * albedo.rgb * 0.96;
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, albedo.a);
}
#endif
