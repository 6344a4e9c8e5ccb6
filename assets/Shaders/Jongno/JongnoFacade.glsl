// Tower windows at night: the window-bay atlas darkened to the tower's glass
// colour, its warm, bright texels glowing by "_EmissionScale".
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 0.14 0.19 0.3 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _EmissionScale float 1
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _EmissionScale;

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
    vec3 tex = texture(_BaseMap, v_UV).rgb;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = tex * _BaseColor.rgb;
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 color = AmbientLight(n) * albedo + AdditionalLights(v_WorldPos, n, v, albedo, vec3(0.04), 0.3);
    float luma = dot(tex, vec3(0.3, 0.59, 0.11));
    float lit = smoothstep(0.6, 0.85, luma) * smoothstep(0.0, 0.1, tex.r - tex.b);
    color += tex * lit * _EmissionScale;
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
