// Cornices, crowns and far trim of the shore street: the map lit by the main
// light and the ambient, hazed toward the evening horizon with distance, so
// roof lines melt into the sky rather than cut it.
#pragma vestrel queue 2000
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _SkyTex texture grey
#pragma vestrel property _HorizonTex texture grey
#pragma vestrel property _HazeDistance float 420
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform sampler2D _HorizonTex;
uniform float _HazeDistance;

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
    vec3 albedo = texture(_BaseMap, v_UV).rgb * _BaseColor.rgb;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    float lambert = max(dot(n, -vestrel_MainLightDir), 0.0) * vestrel_MainLightLayerOn;
    vec3 color = albedo * (vestrel_MainLightColor * lambert + AmbientLight(n));
    vec3 toEye = v_WorldPos - vestrel_CameraPos;
    float u = atan(toEye.x, toEye.z) * 0.15915494 + 0.5;
    vec3 horizon = texture(_HorizonTex, vec2(u, 0.5)).rgb;
    float haze = clamp(length(toEye) / max(_HazeDistance, 1.0), 0.0, 1.0);
    color = mix(color, horizon, haze * haze * 0.7);
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
