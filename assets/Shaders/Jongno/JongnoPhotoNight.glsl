// The photographed street elevations at night: the photograph lit by street
// lamps and the night ambient, with the window-glow map added as emission.
#pragma vestrel queue 2000
#pragma vestrel keywords _EMISSION
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _Smoothness float 0.38
#pragma vestrel property _EmissionColor color 0 0 0 1
#pragma vestrel property _EmissionMap texture black
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _Smoothness;
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;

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
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float perceptual = 1.0 - clamp(_Smoothness, 0.0, 1.0);
    float roughness = max(perceptual * perceptual, 0.002);
    float shadow = MainLightShadow(v_WorldPos, n);
    vec3 color = DirectLight(n, v, -vestrel_MainLightDir, vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn),
                             albedo * 0.96, vec3(0.04), roughness);
    color += AdditionalLights(v_WorldPos, n, v, albedo * 0.96, vec3(0.04), roughness);
    // Photographs carry their own shading: a floor of ambient keeps them readable at night.
    color += max(AmbientLight(n), vec3(0.08, 0.09, 0.12)) * albedo;
#ifdef _EMISSION
    color += texture(_EmissionMap, v_UV).rgb * _EmissionColor.rgb;
#endif
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
