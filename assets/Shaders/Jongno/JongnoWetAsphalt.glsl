// Rain-wet night asphalt: a darkened, nearly mirror-smooth road by
// "_Wetness", whose long specular streaks come from the street lamps and whose
// reflection is the night cubemap.
#pragma vestrel queue 2000
#pragma vestrel keywords _NORMALMAP
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 0.15 0.17 0.23 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _BumpMap texture bump
#pragma vestrel property _BumpScale float 1
#pragma vestrel property _Wetness float 0.7
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform float _Wetness;

#ifdef VERTEX
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_UV;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = vestrel_NormalMatrix * ObjectNormal();
    v_Tangent = vec4(mat3(vestrel_ObjectToWorld) * a_Tangent.xyz, a_Tangent.w);
    v_UV = a_UV0 * _BaseMap_ST.xy + _BaseMap_ST.zw;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec4 v_Tangent;
in vec2 v_UV;
out vec4 fragColor;
void main() {
    float wet = clamp(_Wetness, 0.0, 1.0);
    vec3 albedo = texture(_BaseMap, v_UV).rgb * _BaseColor.rgb * (1.0 - 0.45 * wet);
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
#ifdef _NORMALMAP
    if (dot(v_Tangent.xyz, v_Tangent.xyz) > 1e-6) {
        vec3 t = normalize(v_Tangent.xyz - n * dot(n, v_Tangent.xyz));
        vec3 b = cross(n, t) * v_Tangent.w;
        vec3 tn = texture(_BumpMap, v_UV).xyz * 2.0 - 1.0;
        // Standing water flattens the grain.
        tn.xy *= _BumpScale * (1.0 - 0.6 * wet);
        n = normalize(mat3(t, b, n) * tn);
    }
#endif
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float smoothness = mix(0.35, 0.94, wet);
    float perceptual = 1.0 - smoothness;
    float roughness = max(perceptual * perceptual, 0.002);
    vec3 specular = vec3(mix(0.04, 0.08, wet));
    float shadow = MainLightShadow(v_WorldPos, normalize(v_Normal));
    vec3 color = DirectLight(n, v, -vestrel_MainLightDir, vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn),
                             albedo, specular, roughness);
    color += AdditionalLights(v_WorldPos, n, v, albedo, specular, roughness);
    color += AmbientLight(n) * albedo;
    float fresnel = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 4.0);
    color += Reflection(n, v, perceptual) * mix(specular, vec3(0.6), fresnel) * wet;
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
