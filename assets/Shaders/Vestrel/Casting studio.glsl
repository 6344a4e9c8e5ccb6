// Casting heads of downloaded runners. "_Surface" picks the branch: 0 skin
// (and collar, which fades into the body's neck), 1 eye (an iris disc of
// "_IrisRadius" around the texture centre, moved by "_EyeAim"), 2 lash
// coverage, 3 textured and 5 soft-edged textured hair, 4 tear film.
// "_CostumeFlow" lets a costume layer ripple the hair pieces.
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _Tint color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _Metal float 0
#pragma vestrel property _Gloss float 0.4
#pragma vestrel property _Strand float 0
#pragma vestrel property _IsCollar float 0
#pragma vestrel property _IrisRadius float 0.24
#pragma vestrel property _EyeAim vector 0 0 0 0
#pragma vestrel property _CostumeFlow vector 0 0 0 0
#pragma vestrel property _Surface float 0
#pragma vestrel property _SourceBlend float 1
#pragma vestrel property _DestBlend float 0
#pragma vestrel property _DepthWrite float 1
#pragma vestrel property _SrcBlend float 1
#pragma vestrel property _DstBlend float 0
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 2

uniform vec4 _Tint;
uniform sampler2D _BaseMap;
uniform float _Metal;
uniform float _Gloss;
uniform float _Strand;
uniform float _IsCollar;
uniform float _IrisRadius;
uniform vec4 _EyeAim;
uniform vec4 _CostumeFlow;
uniform float _Surface;

#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() {
    vec3 p = ObjectPosition();
    // The flow sways strands further the lower they hang below the crown.
    float hang = clamp(0.12 - p.y, 0.0, 0.3);
    p.x += _CostumeFlow.x * hang * 0.08;
    p.z += _CostumeFlow.y * hang * 0.05;
    SurfaceVertex(p, a_UV0);
}
#endif

#ifdef FRAGMENT
void main() {
    int kind = int(_Surface + 0.5);
    vec2 uv = v_UV;
    vec4 albedo;
    if (kind == 1) {
        vec2 d = uv - vec2(0.5) - _EyeAim.xy;
        float iris = smoothstep(_IrisRadius, _IrisRadius - 0.02, length(d));
        vec4 map = texture(_BaseMap, uv - _EyeAim.xy);
        albedo = mix(vec4(0.95, 0.94, 0.93, 1.0), map, max(iris, 0.0)) * _Tint;
        albedo.rgb *= 1.0 - 0.85 * smoothstep(_IrisRadius * 0.42, _IrisRadius * 0.36, length(d));
    } else if (kind == 2) {
        albedo = vec4(_Tint.rgb, texture(_BaseMap, uv).r * v_Color.a);
    } else if (kind == 4) {
        albedo = vec4(_Tint.rgb, 0.35);
    } else {
        albedo = texture(_BaseMap, uv) * _Tint * v_Color;
    }
    vec3 n = FacingNormal();
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float smoothness = clamp(_Gloss, 0.0, 1.0);
    float roughness = RoughnessFromSmoothness(smoothness);
    float metallic = clamp(_Metal, 0.0, 1.0);
    vec3 diffuse = albedo.rgb * (0.96 - 0.96 * metallic);
    vec3 specular = mix(vec3(0.04), albedo.rgb, metallic);
    float shadow = MainLightShadow(v_WorldPos, n);
    vec3 color = SurfaceLight(n, v, diffuse, specular, roughness, shadow);
    if (kind == 0) {
        // Light through the skin's edge warms the rim.
        float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0);
        color += albedo.rgb * vec3(0.35, 0.12, 0.08) * rim * (1.0 - _IsCollar);
    }
    if (_Strand > 0.5) {
        // A sheen band along the strands, which run down the texture's v.
        vec3 t = normalize(cross(n, vec3(1.0, 0.0, 0.0)) + vec3(0.0, 1e-4, 0.0));
        vec3 h = normalize(v - vestrel_MainLightDir);
        float th = dot(t, h);
        color += vestrel_MainLightColor * pow(sqrt(max(1.0 - th * th, 0.0)), 60.0) * 0.2 * smoothness;
    }
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, albedo.a);
}
#endif
