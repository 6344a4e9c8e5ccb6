// Colour times map, no lighting: opaque, alpha-blended or additive by
// "_Surface" and "_Blend".
#pragma vestrel queue 2000
#pragma vestrel keywords _ALPHATEST_ON _SURFACE_TYPE_TRANSPARENT
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _Cutoff float 0.5
#pragma vestrel property _Surface float 0
#pragma vestrel property _Blend float 0
#pragma vestrel property _SrcBlend float 1
#pragma vestrel property _DstBlend float 0
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _Cull float 2

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _Cutoff;
uniform float _Blend;

#ifdef VERTEX
out vec3 v_WorldPos;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_UV = a_UV0 * _BaseMap_ST.xy + _BaseMap_ST.zw;
    v_Color = a_Color;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec2 v_UV;
in vec4 v_Color;
out vec4 fragColor;
void main() {
    vec4 c = texture(_BaseMap, v_UV) * _BaseColor * v_Color;
#ifdef _ALPHATEST_ON
    if (c.a < _Cutoff) discard;
#endif
    vec3 rgb = ApplyFog(c.rgb, v_WorldPos, _Blend > 1.5 ? vec3(0.0) : vestrel_FogColor);
    fragColor = vec4(rgb, c.a);
}
#endif
