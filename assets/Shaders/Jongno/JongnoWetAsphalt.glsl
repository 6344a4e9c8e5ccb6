// Rain-wet night asphalt: a darkened, nearly mirror-smooth road by
// "_Wetness", whose long specular streaks come from the street lamps and whose
// reflection is the night cubemap.
#pragma vestrel queue 2000
#pragma vestrel keywords _NORMALMAP
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 0.15 0.17 0.23 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _BumpMap texture bump
#pragma vestrel property _BumpScale float 1
#pragma vestrel property _Wetness float 0.7
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform float _Wetness;

#define SURFACE_TANGENT
#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() { SurfaceVertex(ObjectPosition(), a_UV0 * _BaseMap_ST.xy + _BaseMap_ST.zw); }
#endif

#ifdef FRAGMENT
void main() {
    float wet = clamp(_Wetness, 0.0, 1.0);
    vec3 albedo = texture(_BaseMap, v_UV).rgb * _BaseColor.rgb * (1.0 - 0.45 * wet);
    vec3 n = FacingNormal();
#ifdef _NORMALMAP
    if (dot(v_Tangent.xyz, v_Tangent.xyz) > 1e-6) {
        // Standing water flattens the grain.
        n = NormalMapped(n, v_Tangent, texture(_BumpMap, v_UV).xyz, _BumpScale * (1.0 - 0.6 * wet));
    }
#endif
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float smoothness = mix(0.35, 0.94, wet);
    float perceptual = 1.0 - smoothness;
    float roughness = RoughnessFromSmoothness(smoothness);
    vec3 specular = vec3(mix(0.04, 0.08, wet));
    float shadow = MainLightShadow(v_WorldPos, normalize(v_Normal));
    vec3 color = SurfaceLight(n, v, albedo, specular, roughness, shadow);
    float fresnel = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 4.0);
    color += Reflection(n, v, perceptual) * mix(specular, vec3(0.6), fresnel) * wet;
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
