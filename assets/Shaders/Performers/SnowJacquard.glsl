// Snow's ice silk: the hip drape and the stage trainers. Drape vertices carry
// alpha 1 and their layer in red (0 the outer silk, 1 the lining); the silk
// is woven with a fine snowflake jacquard in UV space and a sheen band that
// travels with "_CostumeFlow" as she runs. Trainer vertices carry alpha 0 and
// their own pigment, with the part's gloss in UV v.
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _CostumeFlow vector 0 0 0 0
#pragma vestrel property _SilkColor color 0.78 0.86 0.95 1
#pragma vestrel property _LiningColor color 0.42 0.52 0.68 1
#pragma vestrel property _WeaveColor color 0.93 0.97 1 1
#pragma vestrel property _Surface float 0
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 0

uniform vec4 _CostumeFlow;
uniform vec4 _SilkColor;
uniform vec4 _LiningColor;
uniform vec4 _WeaveColor;

#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() { SurfaceVertex(ObjectPosition(), a_UV0); }
#endif

#ifdef FRAGMENT

// A six-armed star on a diamond lattice, 0 off the motif and 1 on it.
float Jacquard(vec2 uv) {
    vec2 cell = vec2(uv.x * 42.0, uv.y * 9.0);
    vec2 f = fract(cell + vec2(0.5 * mod(floor(cell.y), 2.0), 0.0)) - 0.5;
    float r = length(f);
    float a = atan(f.y, f.x);
    float arms = pow(abs(cos(3.0 * a)), 8.0);
    float star = smoothstep(0.36, 0.30, r) * smoothstep(0.05, 0.4, arms + 0.15 * (1.0 - r * 2.5));
    float core = smoothstep(0.09, 0.06, r);
    return clamp(max(star, core), 0.0, 1.0);
}

void main() {
    bool drape = v_Color.a > 0.5;
    vec3 albedo;
    float smoothness;
    if (drape) {
        float lining = clamp(v_Color.r, 0.0, 1.0);
        float weave = Jacquard(v_UV) * (1.0 - lining);
        albedo = mix(mix(_SilkColor.rgb, _LiningColor.rgb, lining), _WeaveColor.rgb, 0.55 * weave);
        // The sheen travels around the hips with the stride; the flow's z is the pace.
        float band = sin(v_UV.x * 18.0 + _CostumeFlow.x * 2.4 - v_UV.y * 3.0 + _CostumeFlow.w * 1.7);
        albedo *= 1.0 + 0.12 * _CostumeFlow.z * band + 0.05 * _CostumeFlow.y * (1.0 - v_UV.y);
        smoothness = mix(0.72, 0.35, lining) - 0.2 * weave;
    } else {
        albedo = v_Color.rgb;
        smoothness = clamp(v_UV.y, 0.0, 1.0);
    }
    vec3 n = FacingNormal();
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float perceptual = 1.0 - smoothness;
    float roughness = RoughnessFromSmoothness(smoothness);
    vec3 diffuse = albedo * 0.96;
    vec3 specular = vec3(0.04);
    float shadow = MainLightShadow(v_WorldPos, normalize(v_Normal));
    vec3 color = SurfaceLight(n, v, diffuse, specular, roughness, shadow);
    float nv = clamp(dot(n, v), 0.0, 1.0);
    // Silk glints at grazing angles: a soft rim tinted by the weave colour.
    color += _WeaveColor.rgb * pow(1.0 - nv, 3.0) * 0.18 * smoothness;
    color += Reflection(n, v, perceptual) * mix(specular, vec3(smoothness), pow(1.0 - nv, 4.0));
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, 1.0);
}
#endif
