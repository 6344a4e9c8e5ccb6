// Keeps what is brighter than the threshold, with a soft knee, at half size.
uniform sampler2D _MainTex;
uniform vec2 _TexelSize;
uniform float _Threshold;
#ifdef FRAGMENT
in vec2 v_UV;
out vec4 fragColor;
void main() {
    vec2 o = _TexelSize * 0.5;
    vec3 c = texture(_MainTex, v_UV + vec2(-o.x, -o.y)).rgb + texture(_MainTex, v_UV + vec2(o.x, -o.y)).rgb +
             texture(_MainTex, v_UV + vec2(-o.x, o.y)).rgb + texture(_MainTex, v_UV + vec2(o.x, o.y)).rgb;
    c *= 0.25;
    float bright = max(c.r, max(c.g, c.b));
    float knee = _Threshold * 0.5;
    float soft = clamp(bright - _Threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 0.00001);
    float contribution = max(soft, bright - _Threshold) / max(bright, 0.00001);
    fragColor = vec4(min(c * contribution, vec3(64.0)), 1.0);
}
#endif
