// One axis of the depth of field's blur, run across then down. Every texel
// spreads as far as its own blur reaches: a tap adds to a texel only if the
// tap's radius covers the distance between them, so sharp parts never smear
// over the blurred ones. Taps are close enough (a few texels apart at the
// largest radius) that the result has no pattern of its own, and each is
// weighted down by its brightness, as in the prefilter. The second pass
// leaves its colour premultiplied by how blurred the texel is, so scaling
// it up to the screen blends blurred neighbours only.
uniform sampler2D _MainTex;
uniform vec2 _Step;        // one texel along this pass's axis, in uv
uniform vec3 _Radius;      // largest radius in this target's texels, in the camera's pixels, 1 on the second pass
#ifdef FRAGMENT
in vec2 v_UV;
out vec4 fragColor;
const int Taps = 12;
void main() {
    vec4 centre = texture(_MainTex, v_UV);
    float radius = centre.a * _Radius.x;
    vec3 sum = centre.rgb / (1.0 + max(centre.r, max(centre.g, centre.b)));
    float weight = 1.0 / (1.0 + max(centre.r, max(centre.g, centre.b)));
    for (int i = 1; i <= Taps; ++i) {
        float t = float(i) / float(Taps);
        float x = t * radius;
        float g = exp(-2.0 * t * t);
        for (int side = 0; side < 2; ++side) {
            vec4 tap = texture(_MainTex, v_UV + _Step * (side == 0 ? x : -x));
            float w = g * clamp(tap.a * _Radius.x - x + 1.0, 0.0, 1.0) / (1.0 + max(tap.r, max(tap.g, tap.b)));
            sum += tap.rgb * w;
            weight += w;
        }
    }
    vec3 c = sum / weight;
    if (_Radius.z < 0.5) {
        fragColor = vec4(c, centre.a);
    } else {
        float blurred = clamp(centre.a * _Radius.y - 1.0, 0.0, 1.0);
        fragColor = vec4(c * blurred, blurred);
    }
}
#endif
