// The foreshore and the sea in one surface. The first texture coordinate's
// u is the signed distance from the waterline in metres (negative out to
// sea), so one mesh goes from the open bay through the breakers and the
// swash to the damp and the dry sand. The sea mirrors the evening sky and
// the bridge's lights; "_SwimMarks" (x, y, z, scale of each swim buoy)
// rings the water round the buoys. "_WaveTime" (seconds) moves the ripples
// when a script advances it; at 0 the water stands still.
#pragma vestrel queue 2000
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _SkyTex texture grey
#pragma vestrel property _HorizonTex texture black
#pragma vestrel property _UpperBeach texture white
#pragma vestrel property _DampBeach texture grey
#pragma vestrel property _BeachFilm texture black
#pragma vestrel property _SandTex texture grey
#pragma vestrel property _SwashSequence texture black
#pragma vestrel property _BridgeReturns texture black
#pragma vestrel property _SunsetFacets texture black
#pragma vestrel property _BreakerFace texture black
#pragma vestrel property _WaveTex texture grey
#pragma vestrel property _OffshoreWave texture grey
#pragma vestrel property _DeepColor color 0.05 0.16 0.22 1
#pragma vestrel property _ShallowColor color 0.12 0.32 0.33 1
#pragma vestrel property _WaveTime float 0
#pragma vestrel property _Cull float 2

uniform sampler2D _SkyTex;
uniform sampler2D _HorizonTex;
uniform sampler2D _UpperBeach;
uniform sampler2D _DampBeach;
uniform sampler2D _BeachFilm;
uniform sampler2D _SandTex;
uniform sampler2D _SwashSequence;
uniform sampler2D _BridgeReturns;
uniform sampler2D _SunsetFacets;
uniform sampler2D _BreakerFace;
uniform sampler2D _WaveTex;
uniform sampler2D _OffshoreWave;
uniform vec4 _DeepColor;
uniform vec4 _ShallowColor;
uniform float _WaveTime;
uniform vec4 _SwimMarks[3];

#ifdef VERTEX
out vec3 v_WorldPos;
out vec3 v_Normal;
out float v_Shore;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = vestrel_NormalMatrix * ObjectNormal();
    v_Shore = a_UV0.x;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
in float v_Shore;
out vec4 fragColor;

const float PI = 3.14159265;

// The sky as the skybox draws it, for the mirror of the water.
vec3 SkyColor(vec3 d) {
    float u = atan(d.z, d.x) / (2.0 * PI) + 0.5;
    float elev = asin(clamp(d.y, 0.0, 1.0));
    vec3 c = textureLod(_SkyTex, vec2(u, clamp(elev / (0.5 * PI), 0.004, 0.996)), 0.0).rgb;
    float hv = (elev + 0.03) / 0.15;
    if (hv < 1.0) {
        vec4 ridge = textureLod(_HorizonTex, vec2(u, clamp(hv, 0.008, 0.992)), 0.0);
        c = mix(c, ridge.rgb, ridge.a);
    }
    return c;
}

// Slopes of a height map at p (texture units), as a change of height per repeat.
vec2 Slope(sampler2D heights, vec2 p) {
    const float e = 1.0 / 128.0;
    float h = texture(heights, p).r;
    return vec2(texture(heights, p + vec2(e, 0.0)).r - h, texture(heights, p + vec2(0.0, e)).r - h) / e;
}

void main() {
    vec3 wp = v_WorldPos;
    float s = v_Shore;
    vec3 v = normalize(vestrel_CameraPos - wp);
    vec3 n = normalize(v_Normal);
    vec3 toLight = -vestrel_MainLightDir;
    float shadow = MainLightShadow(wp, n);
    vec3 direct = vestrel_MainLightColor * vestrel_MainLightLayerOn * shadow;

    // Sand: dry above the berm, damp down to the swash, with grain on top.
    vec2 sandUv = wp.xz * 0.25;
    float wet = 1.0 - smoothstep(1.5, 7.0, s);
    vec3 sand = mix(texture(_UpperBeach, sandUv).rgb, texture(_DampBeach, sandUv).rgb, wet);
    sand *= 2.0 * texture(_SandTex, wp.xz * 1.3).r;
    vec3 land = sand * (direct * max(dot(n, toLight), 0.0) + AmbientLight(n));

    // Water surface: fine ripples over the broad swell.
    vec2 t = vec2(_WaveTime);
    vec2 slope = Slope(_WaveTex, wp.xz * 0.35 + t * vec2(0.03, 0.05)) * 0.012 +
                 Slope(_OffshoreWave, wp.xz * 0.045 + t * vec2(-0.01, 0.012)) * 0.05;
    vec3 wn = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 r = reflect(-v, wn);
    r.y = abs(r.y);
    float fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(wn, v), 0.0), 5.0);
    float depth = clamp(-s / 25.0, 0.0, 1.0);
    vec3 body = mix(_ShallowColor.rgb, _DeepColor.rgb, depth) * (AmbientLight(vec3(0.0, 1.0, 0.0)) + direct * 0.25);
    vec3 sea = mix(body, SkyColor(r), clamp(fresnel + 0.1, 0.0, 1.0));
    // The sand shows through the last few metres of water.
    sea = mix(sea, land * 0.7 + body * 0.3, exp(min(s, 0.0) * 0.7) * 0.6);

    // The low sun in the wave facets; the bridge's lights in long broken streaks.
    float sunward = pow(max(dot(r, toLight), 0.0), 6.0);
    sea += vec3(1.0, 0.62, 0.32) * texture(_SunsetFacets, wp.xz * 0.4 + slope * 0.05).r * sunward * 1.5 *
           vestrel_MainLightColor;
    float bridgeSide = smoothstep(-30.0, -70.0, wp.x) * (1.0 - smoothstep(-96.0, -104.0, wp.x));
    sea += texture(_BridgeReturns, vec2(wp.z * 0.02, wp.x * 0.01) + slope * 0.02).rgb * bridgeSide * 0.5;

    // Foam: the breaker line offshore, the swash lace at the waterline, rings round the buoys.
    float breaker = texture(_BreakerFace, vec2(wp.z * 0.015 + slope.x * 0.01, clamp((s + 14.0) / 11.0, 0.0, 1.0))).r *
                    step(-14.0, s) * step(s, -3.0);
    float swash = texture(_SwashSequence, vec2(wp.z * 0.02, clamp((s + 1.5) / 6.0, 0.0, 1.0))).r *
                  step(-1.5, s) * step(s, 4.5);
    float rings = 0.0;
    for (int i = 0; i < 3; ++i) {
        vec4 m = _SwimMarks[i];
        if (m.w <= 0.0) continue;
        float d = length(wp.xz - m.xz);
        rings += exp(-pow((d - 0.3 * m.w) / (0.05 * m.w), 2.0)) * 0.7;
        sea = mix(sea, vec3(0.8, 0.55, 0.1) * body * 4.0, exp(-d * d / (0.2 * m.w)) * 0.5);
    }

    float water = 1.0 - smoothstep(-0.4, 0.4, s);
    vec3 c = mix(land, sea, water);
    // A thin sheet of spent wave keeps the damp sand shining like the sea.
    float film = texture(_BeachFilm, wp.xz * 0.08).r * (1.0 - smoothstep(0.5, 4.0, s)) * step(0.0, s);
    c = mix(c, SkyColor(reflect(-v, n)), film * fresnel * 0.8);
    vec3 foamLight = direct * max(toLight.y, 0.0) + AmbientLight(vec3(0.0, 1.0, 0.0));
    c = mix(c, vec3(0.9) * foamLight, clamp(breaker + swash + rings, 0.0, 1.0) * 0.8);

    fragColor = vec4(ApplyFog(c, wp, vestrel_FogColor), 1.0);
}
#endif
