// The depth of field's source at a fraction of the camera's size: colour with
// the blur radius (over the largest) in alpha. What is in focus is left out
// of each texel wherever something more blurred shares it, so the backdrop's
// blur is made of backdrop alone and no rim of the subject's colour spreads
// around her outline. Each texel is also weighted down by its brightness, so one
// small light out of focus spreads into a dim disc, not a glaring one.
uniform sampler2D _MainTex;
uniform vec2 _Offset;  // a quarter of this target's texel, in uv
#pragma vestrel include "Internal/CircleOfConfusion"
#ifdef FRAGMENT
in vec2 v_UV;
out vec4 fragColor;
void main() {
    vec3 c[4];
    float coc[4];
    float largest = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 uv = v_UV + _Offset * vec2(i == 0 || i == 2 ? -1.0 : 1.0, i < 2 ? -1.0 : 1.0);
        c[i] = texture(_MainTex, uv).rgb;
        coc[i] = CircleOfConfusion(LinearDepth(uv));
        largest = max(largest, coc[i]);
    }
    // Only the samples about as blurred as the texel's most blurred one count:
    // a nearly sharp arm beside a far backdrop must not tint the backdrop.
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < 4; ++i) {
        float alike = clamp(1.0 - (largest - coc[i]) / max(0.5 * largest, 1.0), 0.0, 1.0);
        float w = (alike + 0.0001) / (1.0 + max(c[i].r, max(c[i].g, c[i].b)));
        sum += c[i] * w;
        weight += w;
    }
    fragColor = vec4(sum / weight, largest / max(_Dof.w, 0.001));
}
#endif
