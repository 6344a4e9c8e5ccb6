// The stream in its channel: dark water whose ripple map bends the night
// reflection and the lamp highlights; more mirror-like at grazing angles.
#pragma vestrel queue 2000
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 0.05 0.09 0.12 1
#pragma vestrel property _BaseMap texture grey
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _RippleStrength float 0.35
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _RippleStrength;

#ifdef VERTEX
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = vestrel_NormalMatrix * ObjectNormal();
    v_UV = a_UV0 * _BaseMap_ST.xy + _BaseMap_ST.zw;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
out vec4 fragColor;
void main() {
    // Two scales of the ripple map, crossed, tilt the water's normal.
    vec3 a = texture(_BaseMap, v_UV).rgb;
    vec3 b = texture(_BaseMap, v_UV * 2.7 + vec2(0.31, 0.17)).rgb;
    vec2 tilt = (vec2(a.r - a.b, b.g - b.r)) * _RippleStrength;
    vec3 n = normalize(normalize(v_Normal) + vec3(tilt.x, 0.0, tilt.y));
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 albedo = _BaseColor.rgb;
    float fresnel = 0.04 + 0.96 * pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 5.0);
    vec3 color = AmbientLight(n) * albedo;
    color += AdditionalLights(v_WorldPos, n, v, albedo, vec3(0.06), 0.02);
    color += Reflection(n, v, 0.05) * fresnel;
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
