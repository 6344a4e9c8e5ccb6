// Upper storeys at dusk: the photographic bands lit like the standard surface,
// their dark panes mirroring the evening sky and their warm panes glowing by
// "_TwilightLights", so the towers come alive as the light goes.
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _Smoothness float 0.34
#pragma vestrel property _TwilightLights float 1
#pragma vestrel property _SkyTex texture grey
#pragma vestrel property _HorizonTex texture grey
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _Smoothness;
uniform float _TwilightLights;
uniform sampler2D _SkyTex;
uniform sampler2D _HorizonTex;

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
vec3 Sky(vec3 d) {
    float u = atan(d.x, d.z) * 0.15915494 + 0.5;
    vec3 sky = texture(_SkyTex, vec2(u, clamp(d.y * 0.5 + 0.5, 0.0, 1.0))).rgb;
    vec3 horizon = texture(_HorizonTex, vec2(u, 0.5)).rgb;
    return mix(horizon, sky, smoothstep(0.0, 0.35, d.y));
}
void main() {
    vec3 tex = texture(_BaseMap, v_UV).rgb;
    vec3 albedo = tex * _BaseColor.rgb;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float perceptual = 1.0 - clamp(_Smoothness, 0.0, 1.0);
    float roughness = max(perceptual * perceptual, 0.002);
    float shadow = MainLightShadow(v_WorldPos, n);
    vec3 color = DirectLight(n, v, -vestrel_MainLightDir, vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn),
                             albedo * 0.96, vec3(0.04), roughness);
    color += AdditionalLights(v_WorldPos, n, v, albedo * 0.96, vec3(0.04), roughness);
    color += AmbientLight(n) * albedo;
    // Panes: dark and blue-grey texels mirror the sky; warm bright ones are lit rooms.
    float luma = dot(tex, vec3(0.3, 0.59, 0.11));
    float pane = (1.0 - smoothstep(0.25, 0.45, luma)) * smoothstep(-0.02, 0.06, tex.b - tex.r);
    float lit = smoothstep(0.62, 0.85, luma) * smoothstep(0.02, 0.12, tex.r - tex.b);
    float fresnel = 0.08 + 0.6 * pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 4.0);
    color = mix(color, Sky(reflect(-v, n)), pane * fresnel);
    color += tex * lit * _TwilightLights * vec3(1.0, 0.82, 0.6);
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
