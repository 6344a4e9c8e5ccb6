// Flamed granite paving by the sea. The base map and normal map tile as
// usual; a detail map (mid grey = no change) breaks up the repeat. The walk
// carries an exposure page in the u of its second texture coordinate (the
// first one's u runs across the walk and cannot hold it): pages nearer the
// spray stay damp, so they darken and shine more, by "_DampStrength".
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _BumpMap texture bump
#pragma vestrel property _BumpScale float 1
#pragma vestrel property _DetailAlbedoMap texture grey
#pragma vestrel property _DetailAlbedoMap_ST vector 1 1 0 0
#pragma vestrel property _DetailAlbedoMapScale float 1
#pragma vestrel property _Smoothness float 0.5
#pragma vestrel property _DampStrength float 0
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform sampler2D _DetailAlbedoMap;
uniform vec4 _DetailAlbedoMap_ST;
uniform float _DetailAlbedoMapScale;
uniform float _Smoothness;
uniform float _DampStrength;

#ifdef VERTEX
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_RawUV;
flat out float v_Page;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = vestrel_NormalMatrix * ObjectNormal();
    v_Tangent = vec4(mat3(vestrel_ObjectToWorld) * a_Tangent.xyz, a_Tangent.w);
    v_RawUV = a_UV0;
    v_Page = a_UV1.x;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec4 v_Tangent;
in vec2 v_RawUV;
flat in float v_Page;
out vec4 fragColor;

void main() {
    float page = floor(v_Page + 0.5);
    vec2 uv = v_RawUV * _BaseMap_ST.xy + _BaseMap_ST.zw;
    vec2 detailUv = v_RawUV * _DetailAlbedoMap_ST.xy + _DetailAlbedoMap_ST.zw + vec2(page * 0.37, page * 0.61);
    vec3 albedo = texture(_BaseMap, uv).rgb * _BaseColor.rgb;
    vec3 detail = texture(_DetailAlbedoMap, detailUv).rgb * 2.0;
    albedo *= mix(vec3(1.0), detail, clamp(_DetailAlbedoMapScale, 0.0, 2.0));

    // Pages 1 to 3 lie along the playable stretch; the lower the page, the
    // nearer the water and the wetter the stone.
    float damp = clamp(_DampStrength * (1.0 - 0.22 * clamp(page - 1.0, 0.0, 3.0)), 0.0, 1.0);
    albedo *= 1.0 - 0.45 * damp;
    float smoothness = clamp(mix(_Smoothness * 0.55, _Smoothness, damp), 0.0, 1.0);

    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    if (dot(v_Tangent.xyz, v_Tangent.xyz) > 1e-6) {
        vec3 t = normalize(v_Tangent.xyz - n * dot(n, v_Tangent.xyz));
        vec3 b = cross(n, t) * (v_Tangent.w < 0.0 ? -1.0 : 1.0);
        vec3 tn = texture(_BumpMap, uv).xyz * 2.0 - 1.0;
        tn.xy *= _BumpScale;
        n = normalize(mat3(t, b, n) * tn);
    }
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    float perceptual = 1.0 - smoothness;
    float roughness = max(perceptual * perceptual, 0.002);
    vec3 diffuse = albedo * 0.96;
    vec3 specular = vec3(0.04);
    float shadow = MainLightShadow(v_WorldPos, normalize(v_Normal));
    vec3 color = DirectLight(n, v, -vestrel_MainLightDir, vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn),
                             diffuse, specular, roughness);
    color += AdditionalLights(v_WorldPos, n, v, diffuse, specular, roughness);
    color += AmbientLight(n) * diffuse;
    float fresnel = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 4.0);
    vec3 envSpecular = mix(specular, vec3(smoothness), fresnel) / (roughness * roughness + 1.0);
    color += Reflection(n, v, perceptual) * envSpecular;
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), 1.0);
}
#endif
