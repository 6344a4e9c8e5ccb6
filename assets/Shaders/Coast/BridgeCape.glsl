// The bridge landings' headland: terrain, the scanned rock, concrete,
// asphalt and the scrub cards. Two-sided (the cards are single quads seen
// from both ways, and the cape's edges are open), alpha-clipped so the bough
// cards keep their needle outline, lit like the rest of the coast but
// without shadows (nothing of the landings casts or receives them).
#pragma vestrel queue 2450
#pragma vestrel tag RenderType TransparentCutout
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _Tint color 1 1 1 1
#pragma vestrel property _Cutoff float 0.4
#pragma vestrel property _Smoothness float 0.15
#pragma vestrel property _Cull float 0

uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform vec4 _Tint;
uniform float _Cutoff;
uniform float _Smoothness;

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
    vec4 albedo = texture(_BaseMap, v_UV) * _Tint;
    if (albedo.a < _Cutoff) discard;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 l = -vestrel_MainLightDir;
    // Wrapped diffuse: the cards have no true normal, so light leaks round them softly.
    float wrap = clamp((dot(n, l) + 0.35) / 1.35, 0.0, 1.0);
    vec3 color = albedo.rgb * (vestrel_MainLightColor * vestrel_MainLightLayerOn * wrap + AmbientLight(n));
    float fresnel = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 5.0);
    color += Reflection(n, v, 1.0 - _Smoothness) * (0.04 + 0.2 * fresnel) * _Smoothness;
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
