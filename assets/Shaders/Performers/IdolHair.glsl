// Idol hair: a root-to-tip colour ramp down the texture's v ("_Root_Color",
// "_Tip_Color", from "_RootBlendMin"), strand-by-strand variation from the
// shared table "_HairAnisoTex", and two shifted sheen lobes along the
// strands: a white primary and a tinted secondary. Cut out below
// "_AlphaCutoff" so the locks' cards keep their edges.
#pragma vestrel queue 2450
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType TransparentCutout
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _HairAnisoTex texture grey
#pragma vestrel property _Root_Color color 0.5 0.42 0.34 1
#pragma vestrel property _Tip_Color color 0.8 0.72 0.6 1
#pragma vestrel property _RootBlendMin float 0.16
#pragma vestrel property _RootShade float 0.16
#pragma vestrel property _StrandVariation float 0.2
#pragma vestrel property _Normal_Strength float 0.8
#pragma vestrel property _PrimaryStrength float 0.25
#pragma vestrel property _SecondaryStrength float 0.45
#pragma vestrel property _AlphaCutoff float 0.34
#pragma vestrel property _Smoothness float 0.55
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 0

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform sampler2D _HairAnisoTex;
uniform vec4 _Root_Color;
uniform vec4 _Tip_Color;
uniform float _RootBlendMin;
uniform float _RootShade;
uniform float _StrandVariation;
uniform float _Normal_Strength;
uniform float _PrimaryStrength;
uniform float _SecondaryStrength;
uniform float _AlphaCutoff;
uniform float _Smoothness;

#define SURFACE_TANGENT
#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() { SurfaceVertex(ObjectPosition(), a_UV0); }
#endif

#ifdef FRAGMENT
// Sheen of a strand along `t` for half vector `h`, shifted along the normal.
float StrandSheen(vec3 t, vec3 n, vec3 h, float shift, float exponent) {
    vec3 ts = normalize(t + n * shift);
    float th = dot(ts, h);
    return pow(sqrt(max(1.0 - th * th, 0.0)), exponent);
}

void main() {
    vec4 tex = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
    if (tex.a < _AlphaCutoff) discard;
    vec3 aniso = texture(_HairAnisoTex, v_UV).rgb;
    float along = smoothstep(_RootBlendMin, 1.0, v_UV.y);
    vec3 ramp = mix(_Root_Color.rgb, _Tip_Color.rgb, along) * (1.0 - _RootShade * (1.0 - along));
    vec3 albedo = tex.rgb * ramp * 1.6 * (1.0 - _StrandVariation * (1.0 - aniso.b) * 2.0);
    vec3 n = FacingNormal();
    vec3 t = length(v_Tangent.xyz) > 1e-4 ? normalize(v_Tangent.xyz - n * dot(n, v_Tangent.xyz)) : normalize(cross(n, vec3(1.0, 0.0, 0.0)) + vec3(0.0, 1e-4, 0.0));
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 l = -vestrel_MainLightDir;
    vec3 h = normalize(l + v);
    float shift = (aniso.r - 0.5) * _Normal_Strength;
    float shadow = MainLightShadow(v_WorldPos, n);
    vec3 radiance = vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn);
    float wrap = clamp((dot(n, l) + 0.3) / 1.3, 0.0, 1.0);
    vec3 color = albedo * 0.9 * wrap * radiance;
    float gloss = clamp(_Smoothness, 0.0, 1.0);
    color += radiance * StrandSheen(t, n, h, shift + 0.1, 80.0 * gloss + 8.0) * _PrimaryStrength * wrap;
    color += radiance * albedo * StrandSheen(t, n, h, shift - 0.15, 20.0 * gloss + 4.0) * _SecondaryStrength * aniso.g * wrap;
    color += AmbientLight(n) * albedo * 0.9;
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, 1.0);
}
#endif
