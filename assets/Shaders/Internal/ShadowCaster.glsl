// Depth only, for the main light's shadow map; built with the common chunk
// so skinned meshes cast where they stand. A cut-out material casts only
// where its own pass keeps the surface.
#ifdef _ALPHATEST_ON
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _Cutoff;
#endif
#ifdef VERTEX
#ifdef _ALPHATEST_ON
out vec2 v_UV;
out float v_Alpha;
#endif
void main() {
#ifdef _ALPHATEST_ON
    v_UV = a_UV0 * _BaseMap_ST.xy + _BaseMap_ST.zw;
    v_Alpha = a_Color.a;
#endif
    gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0));
}
#endif
#ifdef FRAGMENT
#ifdef _ALPHATEST_ON
in vec2 v_UV;
in float v_Alpha;
#endif
out vec4 fragColor;
void main() {
#ifdef _ALPHATEST_ON
    if (texture(_BaseMap, v_UV).a * _BaseColor.a * v_Alpha < _Cutoff) discard;
#endif
    fragColor = vec4(1.0);
}
#endif
