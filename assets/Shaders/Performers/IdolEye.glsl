// Idol eyes: the iris picture tinted by "_BaseColor_Tint" and partly
// desaturated ("_IrisDesaturate"), a shadow cast by the upper lid across the
// top of the eye ("_UpperLidShadow"), and a sharp wet highlight.
#pragma vestrel queue 2000
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseColor_Tint color 1 1 1 1
#pragma vestrel property _IrisDesaturate float 0
#pragma vestrel property _UpperLidShadow float 0.4
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 2

uniform sampler2D _BaseMap;
uniform vec4 _BaseColor_Tint;
uniform float _IrisDesaturate;
uniform float _UpperLidShadow;

#pragma vestrel include "Include/Surface"

#ifdef VERTEX
out vec3 v_Object;
void main() {
    vec3 p = ObjectPosition();
    SurfaceVertex(p, a_UV0);
    v_Object = p;
}
#endif

#ifdef FRAGMENT
in vec3 v_Object;
void main() {
    vec3 albedo = texture(_BaseMap, v_UV).rgb * _BaseColor_Tint.rgb;
    float grey = dot(albedo, vec3(0.2126, 0.7152, 0.0722));
    albedo = mix(albedo, vec3(grey), clamp(_IrisDesaturate, 0.0, 1.0));
    // The lid's shadow falls over the upper third of the texture.
    albedo *= 1.0 - _UpperLidShadow * smoothstep(0.55, 0.9, v_UV.y);
    vec3 n = normalize(v_Normal);
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 l = -vestrel_MainLightDir;
    vec3 radiance = vestrel_MainLightColor * vestrel_MainLightLayerOn;
    vec3 color = albedo * (max(dot(n, l), 0.0) * radiance + AmbientLight(n));
    color += radiance * SpecularTerm(n, l, v, 0.02) * 0.04 * max(dot(n, l), 0.0);
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, 1.0);
}
#endif
