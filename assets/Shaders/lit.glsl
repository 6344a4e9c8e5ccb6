// The standard lit surface: base colour and map, smoothness, metallic,
// emission, an optional normal map, main-light shadows, extra lights, ambient,
// reflection and fog. Transparent when "_Surface" is 1.
#pragma vestrel queue 2000
#pragma vestrel keywords _EMISSION _NORMALMAP _ALPHATEST_ON _SURFACE_TYPE_TRANSPARENT
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _Smoothness float 0.5
#pragma vestrel property _Metallic float 0
#pragma vestrel property _EmissionColor color 0 0 0 1
#pragma vestrel property _EmissionMap texture white
#pragma vestrel property _BumpMap texture bump
#pragma vestrel property _BumpScale float 1
#pragma vestrel property _Cutoff float 0.5
#pragma vestrel property _Surface float 0
#pragma vestrel property _Blend float 0
#pragma vestrel property _SrcBlend float 1
#pragma vestrel property _DstBlend float 0
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _Smoothness;
uniform float _Metallic;
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform float _Cutoff;
uniform float _Blend;

#define SURFACE_TANGENT
#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() { SurfaceVertex(ObjectPosition(), a_UV0 * _BaseMap_ST.xy + _BaseMap_ST.zw); }
#endif

#ifdef FRAGMENT
void main() {
    vec4 albedo = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
#ifdef _ALPHATEST_ON
    if (albedo.a < _Cutoff) discard;
#endif
    vec3 n = FacingNormal();
#ifdef _NORMALMAP
    n = NormalMapped(n, v_Tangent, texture(_BumpMap, v_UV).xyz, _BumpScale);
#endif
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float smoothness = clamp(_Smoothness, 0.0, 1.0);
    float perceptual = 1.0 - smoothness;
    float roughness = RoughnessFromSmoothness(smoothness);
    float metallic = clamp(_Metallic, 0.0, 1.0);
    vec3 diffuse = albedo.rgb * (0.96 - 0.96 * metallic);
    vec3 specular = mix(vec3(0.04), albedo.rgb, metallic);

    float shadow = MainLightShadow(v_WorldPos, normalize(v_Normal));
    vec3 color = SurfaceLight(n, v, diffuse, specular, roughness, shadow);
    float nv = clamp(dot(n, v), 0.0, 1.0);
    float fresnel = pow(1.0 - nv, 4.0);
    float grazing = clamp(smoothness + 1.0 - (0.96 - 0.96 * metallic), 0.0, 1.0);
    vec3 envSpecular = mix(specular, vec3(grazing), fresnel) / (roughness * roughness + 1.0);
    color += Reflection(n, v, perceptual) * envSpecular;
#ifdef _EMISSION
    color += texture(_EmissionMap, v_UV).rgb * _EmissionColor.rgb;
#endif
    // Additive surfaces fade to nothing in fog instead of to the fog colour.
    color = ApplyFog(color, v_WorldPos, _Blend > 1.5 ? vec3(0.0) : vestrel_FogColor);
    fragColor = vec4(color, albedo.a);
}
#endif
