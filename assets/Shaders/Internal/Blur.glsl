// A nine-tap Gaussian along one axis.
uniform sampler2D _MainTex;
uniform vec2 _Direction;  // texel step, scaled by the spread
#ifdef FRAGMENT
in vec2 v_UV;
out vec4 fragColor;
void main() {
    const float w0 = 0.2270270270, w1 = 0.1945945946, w2 = 0.1216216216, w3 = 0.0540540541, w4 = 0.0162162162;
    vec3 c = texture(_MainTex, v_UV).rgb * w0;
    c += (texture(_MainTex, v_UV + _Direction).rgb + texture(_MainTex, v_UV - _Direction).rgb) * w1;
    c += (texture(_MainTex, v_UV + 2.0 * _Direction).rgb + texture(_MainTex, v_UV - 2.0 * _Direction).rgb) * w2;
    c += (texture(_MainTex, v_UV + 3.0 * _Direction).rgb + texture(_MainTex, v_UV - 3.0 * _Direction).rgb) * w3;
    c += (texture(_MainTex, v_UV + 4.0 * _Direction).rgb + texture(_MainTex, v_UV - 4.0 * _Direction).rgb) * w4;
    fragColor = vec4(c, 1.0);
}
#endif
