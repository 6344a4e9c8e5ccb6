// The final pass: depth of field, bloom, the colour grade and tone curve,
// vignette, grain, and the step from linear light to the display's sRGB.
uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform sampler2D _DofTex;      // the blurred picture, premultiplied by how blurred
uniform vec2 _TexelSize;
uniform float _Aspect;

uniform vec4 _Grade;            // exposure multiplier, contrast exponent, saturation, hue shift (turns)
uniform vec3 _ColorFilter;
uniform vec3 _WhiteBalance;     // LMS gains
uniform vec4 _SplitShadows;     // rgb, on
uniform vec4 _SplitHighlights;  // rgb, balance
uniform vec4 _SmhShadows;
uniform vec4 _SmhMidtones;
uniform vec4 _SmhHighlights;
uniform vec4 _SmhRanges;        // shadows start, end, highlights start, end
uniform float _SmhOn;
uniform float _Tonemap;         // 1: the tone curve after the grade
uniform vec4 _Bloom;            // tint rgb, intensity
uniform vec4 _VignetteColor;    // rgb, intensity
uniform vec4 _VignetteParams;   // center xy, smoothness, on
uniform vec4 _Grain;            // intensity, response, seed, size
uniform float _Dither;
uniform float _Fxaa;
uniform float _EncodeSrgb;
#pragma vestrel include "Internal/CircleOfConfusion"

#ifdef FRAGMENT
in vec2 v_UV;
out vec4 fragColor;

float EdgeLuma(vec3 c) { return sqrt(dot(c, vec3(0.299, 0.587, 0.114))); }

// Fast approximate antialiasing: blur along the edge where the contrast
// between diagonal neighbours says there is one.
vec3 SmoothedScene(vec2 uv) {
    vec3 m = texture(_MainTex, uv).rgb;
    if (_Fxaa < 0.5) return m;
    vec2 t = _TexelSize;
    float nw = EdgeLuma(texture(_MainTex, uv + vec2(-0.5, 0.5) * t).rgb);
    float ne = EdgeLuma(texture(_MainTex, uv + vec2(0.5, 0.5) * t).rgb);
    float sw = EdgeLuma(texture(_MainTex, uv + vec2(-0.5, -0.5) * t).rgb);
    float se = EdgeLuma(texture(_MainTex, uv + vec2(0.5, -0.5) * t).rgb);
    float lm = EdgeLuma(m);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.0312, hi * 0.125)) return m;
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * t;
    vec3 a = 0.5 * (texture(_MainTex, uv - dir / 6.0).rgb + texture(_MainTex, uv + dir / 6.0).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(_MainTex, uv - dir * 0.5).rgb + texture(_MainTex, uv + dir * 0.5).rgb);
    float lb = EdgeLuma(b);
    return (lb < lo || lb > hi) ? a : b;
}

// The sharp picture where it is in focus, the blurred one (drawn at a
// fraction of the size) where it is not, and a short blend between.
vec3 DepthOfField(vec2 uv, vec3 sharp) {
    // Under a pixel of blur the sharp picture is as good, and it keeps the
    // subject's own outline from taking in the backdrop beside it.
    float coc = CircleOfConfusion(LinearDepth(uv));
    if (coc < 1.0) return sharp;
    vec4 blurred = texture(_DofTex, uv);
    if (blurred.a < 0.001) return sharp;
    return mix(sharp, blurred.rgb / blurred.a, clamp(coc - 1.0, 0.0, 1.0));
}

vec3 RgbToHsv(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}

vec3 HsvToRgb(vec3 c) {
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

float Luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 SoftLight(vec3 base, vec3 blend) {
    vec3 r1 = 2.0 * base * blend + base * base * (1.0 - 2.0 * blend);
    vec3 r2 = sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend);
    return mix(r1, r2, step(0.5, blend));
}

vec3 WhiteBalanced(vec3 c) {
    const mat3 toLms = mat3(0.3904, 0.0708, 0.0231, 0.5499, 0.9631, 0.1280, 0.0089, 0.0013, 0.9365);
    const mat3 fromLms = mat3(2.8584, -0.2101, -0.0418, -1.6287, 1.1582, -0.1181, -0.0249, 0.0003, 1.0686);
    return fromLms * (toLms * c * _WhiteBalance);
}

vec3 Grade(vec3 c) {
    c *= _Grade.x;
    c = WhiteBalanced(c);
    c = pow(max(c, vec3(0.0)) / 0.18, vec3(_Grade.y)) * 0.18;  // contrast about mid grey
    c *= _ColorFilter;
    if (_Grade.w != 0.0) {
        vec3 hsv = RgbToHsv(c);
        hsv.x = fract(hsv.x + _Grade.w);
        c = HsvToRgb(hsv);
    }
    float l = Luma(c);
    c = max(vec3(l) + (c - vec3(l)) * _Grade.z, vec3(0.0));
    if (_SplitShadows.w > 0.5) {
        vec3 g = sqrt(clamp(c, 0.0, 1.0));
        float t = clamp(Luma(clamp(c, 0.0, 1.0)) + _SplitHighlights.w, 0.0, 1.0);
        vec3 sh = SoftLight(g, mix(vec3(0.5), _SplitShadows.rgb, 1.0 - t));
        vec3 hi = SoftLight(sh, mix(vec3(0.5), _SplitHighlights.rgb, t));
        c = hi * hi + max(c - vec3(1.0), vec3(0.0));
    }
    if (_SmhOn > 0.5) {
        float lum = Luma(c);
        float ws = 1.0 - smoothstep(_SmhRanges.x, _SmhRanges.y, lum);
        float wh = smoothstep(_SmhRanges.z, _SmhRanges.w, lum);
        float wm = 1.0 - ws - wh;
        c = c * (_SmhShadows.rgb + _SmhShadows.w) * ws + c * (_SmhMidtones.rgb + _SmhMidtones.w) * wm +
            c * (_SmhHighlights.rgb + _SmhHighlights.w) * wh;
    }
    return c;
}

// The tone curve: light above the knee rolls off toward white instead of
// clipping. The brightest channel is bent and the other two scaled with it,
// so a bright lit colour keeps its hue and saturation rather than flattening
// to a white patch; everything below the knee is left as graded.
vec3 ToneCurve(vec3 c) {
    const float knee = 0.6;
    float m = max(c.r, max(c.g, c.b));
    if (m <= knee) return c;
    float bent = knee + (1.0 - knee) * (1.0 - exp(-(m - knee) / (1.0 - knee)));
    return c * (bent / m);
}

vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

float Hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

void main() {
    vec3 c = SmoothedScene(v_UV);
    if (_Dof.x > 0.5) c = DepthOfField(v_UV, c);
    c += texture(_BloomTex, v_UV).rgb * _Bloom.rgb * _Bloom.w;
    c = Grade(c);
    if (_Tonemap > 0.5) c = ToneCurve(c);
    if (_VignetteParams.w > 0.5) {
        vec2 d = (v_UV - _VignetteParams.xy) * vec2(_Aspect, 1.0) * _VignetteColor.w * 2.0;
        float f = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), _VignetteParams.z * 5.0 + 0.0001);
        c = mix(_VignetteColor.rgb, c, f);
    }
    vec3 s = _EncodeSrgb > 0.5 ? ToSrgb(c) : clamp(c, 0.0, 1.0);
    if (_Grain.x > 0.0) {
        float n = Hash(floor(gl_FragCoord.xy / _Grain.w) + _Grain.z) - 0.5;
        float hide = mix(1.0, 1.0 - Luma(s), _Grain.y);
        s += n * _Grain.x * hide;
    }
    if (_Dither > 0.0) s += (Hash(gl_FragCoord.xy) - 0.5) / 255.0;
    fragColor = vec4(clamp(s, 0.0, 1.0), 1.0);
}
#endif
