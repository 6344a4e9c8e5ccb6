// The dusk sky over the bay: the evening sky picture by direction, the
// ridge of the hills round the bay over its lowest band, and a sun glow
// where the main light sets. "_NightMix" 1 turns it into the Seoul night:
// the same sky darkened to blue-black with a city glow along the horizon.
#pragma vestrel queue 1000
#pragma vestrel tag RenderType Background
#pragma vestrel property _SkyTex texture grey
#pragma vestrel property _HorizonTex texture black
#pragma vestrel property _NightMix float 0
#pragma vestrel property _Exposure float 1
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 0

uniform sampler2D _SkyTex;
uniform sampler2D _HorizonTex;
uniform float _NightMix;
uniform float _Exposure;

#ifdef VERTEX
out vec3 v_Dir;
void main() {
    v_Dir = a_Position;
    vec4 p = vestrel_MatrixP * vec4(mat3(vestrel_MatrixV) * a_Position, 1.0);
    gl_Position = vec4(p.xy, p.w * 0.99999, p.w);  // on the far plane
}
#endif

#ifdef FRAGMENT
in vec3 v_Dir;
out vec4 fragColor;

const float PI = 3.14159265;
// The band of the horizon picture, radians of elevation (as the generator draws it).
const float HorizonLow = -0.03;
const float HorizonHigh = 0.12;

void main() {
    vec3 d = normalize(v_Dir);
    float u = atan(d.z, d.x) / (2.0 * PI) + 0.5;
    float elev = asin(clamp(d.y, -1.0, 1.0));
    // Level 0 only: the azimuth wraps at u = 0, where derivatives would pick a tiny mip.
    float v = clamp(elev / (0.5 * PI), 0.004, 0.996);
    vec3 sky = textureLod(_SkyTex, vec2(u, v), 0.0).rgb;

    // Night: the generator's dusk turned to a deep blue with a warm city glow near the ground.
    float up = clamp(d.y, 0.0, 1.0);
    vec3 night = mix(vec3(0.11, 0.095, 0.14), vec3(0.008, 0.014, 0.042), smoothstep(0.0, 0.6, up));
    night += vec3(0.35, 0.2, 0.12) * exp(-up * 14.0) * 0.4;
    night += sky * 0.06;
    vec3 c = mix(sky, night, clamp(_NightMix, 0.0, 1.0));
    // Below the horizon the sky fades to the dark of the sea.
    if (elev < 0.0) c = mix(c, mix(vec3(0.02, 0.035, 0.055), vec3(0.006, 0.008, 0.016), _NightMix), clamp(-elev * 6.0, 0.0, 1.0));

    // The sun just under the horizon still lights the sky round it (dusk only).
    vec3 toSun = -normalize(vestrel_MainLightDir + vec3(0.0, 1e-4, 0.0));
    float glow = pow(max(dot(d, toSun), 0.0), 180.0) * (1.0 - _NightMix);
    c += vec3(1.0, 0.55, 0.25) * glow * 0.6;

    float hv = (elev - HorizonLow) / (HorizonHigh - HorizonLow);
    if (hv > 0.0 && hv < 1.0) {
        vec4 ridge = textureLod(_HorizonTex, vec2(u, clamp(hv, 0.008, 0.992)), 0.0);  // rows do not wrap
        // At night the ridge is black against the glow, its windows brighter.
        vec3 rc = mix(ridge.rgb, ridge.rgb * (dot(ridge.rgb, vec3(1.0)) > 1.2 ? 1.4 : 0.25), _NightMix);
        c = mix(c, rc, ridge.a);
    }
    fragColor = vec4(c * _Exposure, 1.0);
}
#endif
