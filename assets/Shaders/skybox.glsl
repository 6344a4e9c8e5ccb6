// A sky gradient from the horizon to the zenith and down to the ground, with
// an optional cubemap "_Tex" multiplied in.
#pragma vestrel queue 1000
#pragma vestrel keywords _CUBEMAP
#pragma vestrel tag RenderType Background
#pragma vestrel property _SkyTint color 0.35 0.55 0.85 1
#pragma vestrel property _HorizonColor color 0.85 0.8 0.75 1
#pragma vestrel property _GroundColor color 0.3 0.28 0.26 1
#pragma vestrel property _Exposure float 1
#pragma vestrel property _Tex texture grey
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 0

uniform vec4 _SkyTint;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exposure;
uniform samplerCube _Tex;

#ifdef VERTEX
out vec3 v_Dir;
void main() {
    v_Dir = a_Position;
    vec4 p = vestrel_MatrixP * vec4(mat3(vestrel_MatrixV) * a_Position, 1.0);
    gl_Position = vec4(p.xy, p.w * 0.99999, p.w);  // on the far plane
}
#endif

#ifdef FRAGMENT
in vec3 v_Dir;
out vec4 fragColor;
void main() {
    vec3 d = normalize(v_Dir);
    vec3 c = d.y >= 0.0 ? mix(_HorizonColor.rgb, _SkyTint.rgb, pow(d.y, 0.6))
                        : mix(_HorizonColor.rgb, _GroundColor.rgb, clamp(-d.y * 4.0, 0.0, 1.0));
#ifdef _CUBEMAP
    c *= texture(_Tex, d).rgb * 2.0;
#endif
    fragColor = vec4(c * _Exposure, 1.0);
}
#endif
