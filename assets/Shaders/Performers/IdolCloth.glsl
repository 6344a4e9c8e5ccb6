// Matte fabric of an idol model: the cloth picture with its normal map, a
// fine weave that breaks up flat light ("_WeaveStrength"), whites held below
// "_WhiteCeiling" so stage light never clips them, and an optional
// desaturation ("_ClothDesaturate").
#pragma vestrel queue 2000
#pragma vestrel keywords _NORMALMAP
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BumpMap texture bump
#pragma vestrel property _BumpScale float 1
#pragma vestrel property _Smoothness float 0.3
#pragma vestrel property _Metallic float 0
#pragma vestrel property _WhiteCeiling float 0.8
#pragma vestrel property _WeaveStrength float 0.08
#pragma vestrel property _ClothDesaturate float 0
#pragma vestrel property _Surface float 0
#pragma vestrel property _AlphaClip float 0
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform float _Smoothness;
uniform float _WhiteCeiling;
uniform float _WeaveStrength;
uniform float _ClothDesaturate;

#define SURFACE_TANGENT
#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() { SurfaceVertex(ObjectPosition(), a_UV0); }
#endif

#ifdef FRAGMENT
void main() {
    vec4 albedo = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
    float grey = dot(albedo.rgb, vec3(0.2126, 0.7152, 0.0722));
    albedo.rgb = mix(albedo.rgb, vec3(grey), clamp(_ClothDesaturate, 0.0, 1.0));
    albedo.rgb = min(albedo.rgb, vec3(_WhiteCeiling));
    // A plain weave: two thread directions crossing every few hundredths of the UV.
    vec2 w = sin(v_UV * 1400.0);
    albedo.rgb *= 1.0 - _WeaveStrength * 0.5 * (1.0 + w.x * w.y);
    vec3 n = FacingNormal();
#ifdef _NORMALMAP
    n = NormalMapped(n, v_Tangent, texture(_BumpMap, v_UV).xyz, _BumpScale);
#endif
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float smoothness = clamp(_Smoothness, 0.0, 1.0);
    float roughness = RoughnessFromSmoothness(smoothness);
    vec3 diffuse = albedo.rgb * 0.96;
    float shadow = MainLightShadow(v_WorldPos, n);
    vec3 color = SurfaceLight(n, v, diffuse, vec3(0.03), roughness, shadow);
    // Fabric scatters light at grazing angles instead of going dark.
    color += AmbientLight(n) * albedo.rgb * 0.25 * pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 2.0);
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, albedo.a);
}
#endif
