// Window and shop glass: the evening sky reflected by the view angle over a
// faint tint, more mirror-like at grazing angles, so the lit rooms behind
// show through when looked at straight on.
#pragma vestrel queue 3000
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _BaseColor color 0.46 0.54 0.6 0.3
#pragma vestrel property _SkyTex texture grey
#pragma vestrel property _HorizonTex texture grey
#pragma vestrel property _Reflectivity float 0.85
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 0
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _SkyTex;
uniform sampler2D _HorizonTex;
uniform float _Reflectivity;

#ifdef VERTEX
out vec3 v_WorldPos;
out vec3 v_Normal;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = vestrel_NormalMatrix * ObjectNormal();
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
out vec4 fragColor;
vec3 Sky(vec3 d) {
    float u = atan(d.x, d.z) * 0.15915494 + 0.5;
    vec3 sky = texture(_SkyTex, vec2(u, clamp(d.y * 0.5 + 0.5, 0.0, 1.0))).rgb;
    vec3 horizon = texture(_HorizonTex, vec2(u, 0.5)).rgb;
    return mix(horizon, sky, smoothstep(0.0, 0.35, d.y));
}
void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 r = reflect(-v, n);
    // Below the horizon the reflection sees the street: a dark ground tone.
    vec3 reflected = r.y > 0.0 ? Sky(r) : mix(Sky(vec3(r.x, 0.0, r.z)), AmbientLight(vec3(0.0, 1.0, 0.0)) * 0.2, clamp(-r.y * 4.0, 0.0, 1.0));
    float nv = clamp(dot(n, v), 0.0, 1.0);
    float fresnel = 0.06 + 0.94 * pow(1.0 - nv, 5.0);
    float k = clamp(fresnel * _Reflectivity + 0.12, 0.0, 1.0);
    vec3 color = mix(_BaseColor.rgb * AmbientLight(n), reflected, k);
    float alpha = clamp(_BaseColor.a + k * 0.7, 0.0, 1.0);
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), alpha);
}
#endif
