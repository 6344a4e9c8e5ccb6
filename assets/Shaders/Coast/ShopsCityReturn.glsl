// The distant city layers behind the street ends: the layer picture, faded by
// the vertex alpha (ends and west side) and its own alpha (the skyline), and
// tinted toward the sky behind it for aerial perspective. Both faces are drawn:
// the southern arcs turn their backs to the street.
#pragma vestrel queue 2950
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _BaseColor color 1 1 1 1
#pragma vestrel property _BaseMap texture white
#pragma vestrel property _BaseMap_ST vector 1 1 0 0
#pragma vestrel property _SkyTex texture grey
#pragma vestrel property _HorizonTex texture grey
#pragma vestrel property _AerialTint float 0.45
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 0
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 0

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform sampler2D _HorizonTex;
uniform float _AerialTint;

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
    vec4 c = texture(_BaseMap, v_UV) * _BaseColor;
    float alpha = c.a * v_Color.a;
    if (alpha < 0.01) discard;
    vec3 toLayer = v_WorldPos - vestrel_CameraPos;
    float u = atan(toLayer.x, toLayer.z) * 0.15915494 + 0.5;
    vec3 horizon = texture(_HorizonTex, vec2(u, 0.5)).rgb;
    // Lit windows (bright, warm texels) keep their glow through the haze.
    float glow = smoothstep(0.7, 0.95, max(c.r, c.g));
    vec3 lit = c.rgb * (AmbientLight(vec3(0.0, 1.0, 0.0)) + vec3(glow));
    vec3 color = mix(lit, horizon, _AerialTint * (1.0 - glow));
    fragColor = vec4(ApplyFog(color, v_WorldPos, vestrel_FogColor), alpha);
}
#endif
