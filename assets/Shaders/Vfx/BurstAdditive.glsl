// Glowing burst layers: a white alpha mask tinted from the main colour
// toward the secondary one (its alpha is the mix), added onto the scene.
// _FlowParams: uv scroll per second (xy), shimmer wave frequency, gradient
// mode (0 radial from the centre, 1 along v, 2 across the strip).
// _ShimmerParams: shimmer depth, rim boost, twinkle, on.
// The masks are faint by design; _MaskPeak (the mask's brightest alpha)
// stretches each one to the full range before it is tinted.
#pragma vestrel queue 3120
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _Color color 1 1 1 1
#pragma vestrel property _SecondaryColor color 1 1 1 0
#pragma vestrel property _FlowParams vector 0 0 2 0
#pragma vestrel property _ShimmerParams vector 0 0 0 1
#pragma vestrel property _EffectTime float 0
#pragma vestrel property _MaskPeak float 1
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 2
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

float Gradient(vec2 uv) {
    vec2 local = fract(uv);
    if (_FlowParams.w > 1.5) return abs(2.0 * local.y - 1.0);
    if (_FlowParams.w > 0.5) return local.y;
    return clamp(length(local - 0.5) * 2.0, 0.0, 1.0);
}

void main() {
    float mask = texture(_BaseMap, v_UV).a / max(_MaskPeak, 1e-3);
    mask = clamp((mask - 0.06) / 0.94, 0.0, 1.0);
    float wave = sin(_FlowParams.z * 6.2831853 * (v_UV.x + v_UV.y) + _EffectTime * 7.0);
    float shimmer = 1.0 + _ShimmerParams.x * wave * _ShimmerParams.w;
    vec3 view = normalize(vestrel_CameraPos - v_WorldPos);
    float rim = 1.0 - abs(dot(normalize(v_Normal), view));
    float boost = 1.0 + _ShimmerParams.y * rim * rim;
    float twinkle = 1.0 - _ShimmerParams.z * 0.5 * (0.5 + 0.5 * sin(_EffectTime * 23.0 + v_UV.x * 41.0 + v_UV.y * 17.0));
    vec3 tint = mix(_BaseColor.rgb, _SecondaryColor.rgb, _SecondaryColor.a * Gradient(v_UV));
    float a = clamp(mask * _BaseColor.a * v_Color.a * twinkle, 0.0, 1.0);
    fragColor = vec4(tint * shimmer * boost, a);
}
#endif
