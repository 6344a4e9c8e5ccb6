// The depth of field's source at a fraction of the camera's size: colour with
// the blur radius (over the largest) in alpha. What is in focus is left out
// of each texel wherever something blurred shares it, so the backdrop's blur
// is made of backdrop alone and no light rim of the subject spreads around
// her outline. Each texel is also weighted down by its brightness, so one
// small light out of focus spreads into a dim disc, not a glaring one.
uniform sampler2D _MainTex;
uniform vec2 _Offset;  // a quarter of this target's texel, in uv
#pragma vestrel include "Internal/CircleOfConfusion"
#ifdef FRAGMENT
in vec2 v_UV;
out vec4 fragColor;
void main() {
    vec3 sum = vec3(0.0);
    float weight = 0.0, cocSum = 0.0, cocWeight = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 uv = v_UV + _Offset * vec2(i == 0 || i == 2 ? -1.0 : 1.0, i < 2 ? -1.0 : 1.0);
        vec3 c = texture(_MainTex, uv).rgb;
        float coc = CircleOfConfusion(LinearDepth(uv));
        float blurred = clamp(coc - 0.5, 0.0, 1.0) + 0.0001;
        float w = blurred / (1.0 + max(c.r, max(c.g, c.b)));
        sum += c * w;
        weight += w;
        cocSum += coc * blurred;
        cocWeight += blurred;
    }
    fragColor = vec4(sum / weight, cocSum / (cocWeight * max(_Dof.w, 0.001)));
}
#endif
