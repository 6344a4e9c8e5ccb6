// The parked truck's contact shadow: the texture coordinates are the truck's
// local x and z in metres (half width 1.2, from -2.59 to 2.55 along it); the
// shadow is darkest under the body and fades out softly toward the edges.
#pragma vestrel queue 2990
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _ShadowStrength float 0.62
#pragma vestrel property _HalfSize vector 1.2 2.57 0 0
#pragma vestrel property _Centre vector 0 -0.02 0 0
#pragma vestrel property _Softness float 0.55
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 0
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 0

uniform float _ShadowStrength;
uniform vec4 _HalfSize;
uniform vec4 _Centre;
uniform float _Softness;

#ifdef VERTEX
out vec3 v_WorldPos;
out vec2 v_Local;
void main() {
    vec4 wp = vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0);
    v_WorldPos = wp.xyz;
    v_Local = a_UV0;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec2 v_Local;
out vec4 fragColor;
void main() {
    // Distance outside a rounded box a little smaller than the quad.
    vec2 q = abs(v_Local - _Centre.xy) - (_HalfSize.xy - vec2(_Softness));
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
    float shade = 1.0 - smoothstep(-_Softness * 0.6, _Softness, outside);
    // The wheels press darker patches into the road.
    vec2 w = vec2(abs(v_Local.x) - 0.81, min(abs(v_Local.y + 1.63), abs(v_Local.y - 1.49)));
    shade = max(shade, 1.0 - smoothstep(0.05, 0.32, length(w)));
    fragColor = vec4(0.0, 0.0, 0.0, clamp(shade * _ShadowStrength, 0.0, 1.0));
}
#endif
