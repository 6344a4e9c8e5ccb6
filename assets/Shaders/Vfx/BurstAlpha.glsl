// Darkening and misting burst layers: a white alpha mask in the main colour,
// alpha-blended over the scene. The secondary colour, by its own alpha,
// mixes in toward the top of the layer (the backdrop's mist).
// _MaskPeak (the mask's brightest alpha) stretches the faint masks.
#pragma vestrel queue 3080
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _Color color 1 1 1 1
#pragma vestrel property _SecondaryColor color 0 0 0 0
#pragma vestrel property _FlowParams vector 0 0 0 0
#pragma vestrel property _ShimmerParams vector 0 0 0 1
#pragma vestrel property _EffectTime float 0
#pragma vestrel property _MaskPeak float 1
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 0
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 0

uniform sampler2D _BaseMap;
uniform vec4 _BaseColor;
uniform vec4 _SecondaryColor;
uniform vec4 _FlowParams;
uniform vec4 _ShimmerParams;
uniform float _EffectTime;
uniform float _MaskPeak;

#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_WorldPos;
out vec3 v_Normal;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = normalize(vestrel_NormalMatrix * ObjectNormal());
    v_UV = a_UV0 + _FlowParams.xy * _EffectTime;
    v_Color = a_Color;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_WorldPos;
in vec3 v_Normal;
out vec4 fragColor;

void main() {
    float mask = texture(_BaseMap, v_UV).a / max(_MaskPeak, 1e-3);
    mask = clamp((mask - 0.1) / 0.9, 0.0, 1.0);
    vec3 rgb = mix(_BaseColor.rgb, _SecondaryColor.rgb, _SecondaryColor.a * clamp(v_UV.y, 0.0, 1.0));
    fragColor = vec4(rgb, clamp(mask * _BaseColor.a * v_Color.a, 0.0, 1.0));
}
#endif
