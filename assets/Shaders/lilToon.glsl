// The toon couture: light clamped to "_LightMinLimit".."_LightMaxLimit" and
// cut into a lit and a shadow tone at "_ShadowBorder" (softened by
// "_ShadowBlur", with a warm "_ShadowBorderColor" seam), a rim shade and a
// backlight, then an additive silk matcap, a rim light and a glitter of
// sparkles, each switched by its "_Use..." float and kept off skin by its
// mask texture (white on cloth).
#pragma vestrel queue 2000
#pragma vestrel pass ShadowCaster
#pragma vestrel tag RenderType Opaque
#pragma vestrel property _MainTex texture white
#pragma vestrel property _Color color 1 1 1 1
#pragma vestrel property _Cull float 2
#pragma vestrel property _ZWrite float 1
#pragma vestrel property _AsUnlit float 0
#pragma vestrel property _LightMinLimit float 0.05
#pragma vestrel property _LightMaxLimit float 1
#pragma vestrel property _UseShadow float 0
#pragma vestrel property _ShadowStrength float 1
#pragma vestrel property _ShadowBorder float 0.5
#pragma vestrel property _ShadowBlur float 0.1
#pragma vestrel property _ShadowBorderRange float 0.08
#pragma vestrel property _ShadowBorderColor color 1 0.1 0 1
#pragma vestrel property _ShadowColor color 0.8 0.8 1 1
#pragma vestrel property _UseRimShade float 0
#pragma vestrel property _RimShadeColor color 0.5 0.5 0.5 1
#pragma vestrel property _RimShadeBorder float 0.5
#pragma vestrel property _RimShadeBlur float 1
#pragma vestrel property _RimShadeFresnelPower float 1
#pragma vestrel property _UseBacklight float 0
#pragma vestrel property _BacklightColor color 0.85 0.8 0.7 1
#pragma vestrel property _BacklightMainStrength float 1
#pragma vestrel property _BacklightBorder float 0.35
#pragma vestrel property _BacklightBlur float 0.05
#pragma vestrel property _UseMatCap float 0
#pragma vestrel property _MatCapTex texture black
#pragma vestrel property _MatCapBlendMask texture white
#pragma vestrel property _MatCapBlend float 1
#pragma vestrel property _MatCapBlendMode float 1
#pragma vestrel property _MatCapEnableLighting float 1
#pragma vestrel property _MatCapMainStrength float 0
#pragma vestrel property _MatCapColor color 1 1 1 1
#pragma vestrel property _UseRim float 0
#pragma vestrel property _RimColorTex texture white
#pragma vestrel property _RimColor color 0.66 0.5 0.48 1
#pragma vestrel property _RimMainStrength float 0
#pragma vestrel property _RimBorder float 0.5
#pragma vestrel property _RimBlur float 0.65
#pragma vestrel property _RimFresnelPower float 3.5
#pragma vestrel property _RimEnableLighting float 1
#pragma vestrel property _RimDirStrength float 0
#pragma vestrel property _RimBlendMode float 1
#pragma vestrel property _UseGlitter float 0
#pragma vestrel property _GlitterColorTex texture white
#pragma vestrel property _GlitterColor color 1 1 1 1
#pragma vestrel property _GlitterMainStrength float 0
#pragma vestrel property _GlitterParams1 vector 256 256 0.16 50
#pragma vestrel property _GlitterParams2 vector 0.25 0 0 0
#pragma vestrel property _GlitterPostContrast float 1
#pragma vestrel property _GlitterSensitivity float 0.25
#pragma vestrel property _GlitterEnableLighting float 1

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _AsUnlit;
uniform float _LightMinLimit;
uniform float _LightMaxLimit;
uniform float _UseShadow;
uniform float _ShadowStrength;
uniform float _ShadowBorder;
uniform float _ShadowBlur;
uniform float _ShadowBorderRange;
uniform vec4 _ShadowBorderColor;
uniform vec4 _ShadowColor;
uniform float _UseRimShade;
uniform vec4 _RimShadeColor;
uniform float _RimShadeBorder;
uniform float _RimShadeBlur;
uniform float _RimShadeFresnelPower;
uniform float _UseBacklight;
uniform vec4 _BacklightColor;
uniform float _BacklightMainStrength;
uniform float _BacklightBorder;
uniform float _BacklightBlur;
uniform float _UseMatCap;
uniform sampler2D _MatCapTex;
uniform sampler2D _MatCapBlendMask;
uniform float _MatCapBlend;
uniform float _MatCapBlendMode;
uniform float _MatCapEnableLighting;
uniform float _MatCapMainStrength;
uniform vec4 _MatCapColor;
uniform float _UseRim;
uniform sampler2D _RimColorTex;
uniform vec4 _RimColor;
uniform float _RimMainStrength;
uniform float _RimBorder;
uniform float _RimBlur;
uniform float _RimFresnelPower;
uniform float _RimEnableLighting;
uniform float _RimDirStrength;
uniform float _RimBlendMode;
uniform float _UseGlitter;
uniform sampler2D _GlitterColorTex;
uniform vec4 _GlitterColor;
uniform float _GlitterMainStrength;
uniform vec4 _GlitterParams1;
uniform vec4 _GlitterParams2;
uniform float _GlitterPostContrast;
uniform float _GlitterSensitivity;
uniform float _GlitterEnableLighting;

#pragma vestrel include "Include/Surface"

#ifdef VERTEX
void main() { SurfaceVertex(ObjectPosition(), a_UV0); }
#endif

#ifdef FRAGMENT

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

// Sparkles on a grid of `cells`: each cell holds one flake of `size` that
// flashes when its random facing meets the view.
float Glitter(vec2 uv, vec3 n, vec3 v) {
    vec2 cell = floor(uv * _GlitterParams1.xy);
    vec2 at = fract(uv * _GlitterParams1.xy) - 0.5 - (vec2(Hash(cell), Hash(cell + 7.0)) - 0.5) * 0.6;
    float flake = smoothstep(_GlitterParams1.z, 0.0, length(at));
    vec3 facing = normalize(vec3(Hash(cell + 3.0), Hash(cell + 5.0), Hash(cell + 11.0)) * 2.0 - 1.0);
    float flash = pow(max(dot(normalize(n + facing * _GlitterParams2.x), v), 0.0), _GlitterParams1.w * 0.1);
    return clamp(pow(flake * flash, 1.0 / max(_GlitterPostContrast, 0.01)) - _GlitterSensitivity * 0.5, 0.0, 1.0);
}

void main() {
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
    vec3 n = FacingNormal();
    vec3 v = normalize(vestrel_CameraPos - v_WorldPos);
    vec3 l = -vestrel_MainLightDir;
    float shadowMap = MainLightShadow(v_WorldPos, n);
    vec3 light = clamp(vestrel_MainLightColor * vestrel_MainLightLayerOn + AmbientLight(n), vec3(_LightMinLimit),
                       vec3(_LightMaxLimit));
    light = mix(light, vec3(1.0), clamp(_AsUnlit, 0.0, 1.0));
    float nl = dot(n, l) * 0.5 + 0.5;
    float lit = 1.0;
    vec3 color = albedo.rgb;
    if (_UseShadow > 0.5) {
        float blur = max(_ShadowBlur, 0.001);
        lit = smoothstep(_ShadowBorder - blur * 0.5, _ShadowBorder + blur * 0.5, nl) * shadowMap;
        vec3 shade = mix(albedo.rgb, albedo.rgb * _ShadowColor.rgb, _ShadowStrength);
        color = mix(shade, albedo.rgb, lit);
        // A warm seam where light turns to shadow.
        float seam = 1.0 - abs(lit * 2.0 - 1.0);
        color = mix(color, color * _ShadowBorderColor.rgb * 1.6, seam * _ShadowBorderRange);
    }
    float nv = clamp(dot(n, v), 0.0, 1.0);
    if (_UseRimShade > 0.5) {
        float rim = pow(1.0 - nv, _RimShadeFresnelPower);
        float k = smoothstep(_RimShadeBorder - _RimShadeBlur * 0.5, _RimShadeBorder + _RimShadeBlur * 0.5, rim);
        color = mix(color, color * _RimShadeColor.rgb, k);
    }
    color *= light;
    if (_UseBacklight > 0.5) {
        float back = pow(max(dot(v, -l), 0.0), 2.0) * (1.0 - nv);
        float k = smoothstep(_BacklightBorder - _BacklightBlur, _BacklightBorder + _BacklightBlur, back);
        color += _BacklightColor.rgb * mix(vec3(1.0), albedo.rgb, _BacklightMainStrength) * k * vestrel_MainLightColor;
    }
    if (_UseMatCap > 0.5) {
        vec3 vn = normalize(mat3(vestrel_MatrixV) * n);
        vec3 cap = texture(_MatCapTex, vn.xy * 0.5 + 0.5).rgb * _MatCapColor.rgb;
        cap = mix(cap, cap * albedo.rgb, _MatCapMainStrength);
        cap *= mix(vec3(1.0), light, _MatCapEnableLighting);
        float mask = texture(_MatCapBlendMask, v_UV).r * _MatCapBlend;
        color = _MatCapBlendMode > 0.5 ? color + cap * mask : mix(color, cap, mask);
    }
    if (_UseRim > 0.5) {
        float rim = pow(1.0 - nv, _RimFresnelPower) * mix(1.0, nl, _RimDirStrength);
        float k = smoothstep(_RimBorder - _RimBlur * 0.5, _RimBorder + _RimBlur * 0.5, rim);
        vec3 rc = _RimColor.rgb * texture(_RimColorTex, v_UV).rgb * mix(vec3(1.0), albedo.rgb, _RimMainStrength);
        rc *= mix(vec3(1.0), light, _RimEnableLighting);
        color += rc * k * _RimColor.a;
    }
    if (_UseGlitter > 0.5) {
        vec3 gc = _GlitterColor.rgb * texture(_GlitterColorTex, v_UV).rgb * mix(vec3(1.0), albedo.rgb, _GlitterMainStrength);
        gc *= mix(vec3(1.0), light, _GlitterEnableLighting);
        color += gc * Glitter(v_UV, n, v) * _GlitterColor.a;
    }
    color = ApplyFog(color, v_WorldPos, vestrel_FogColor);
    fragColor = vec4(color, albedo.a);
}
#endif
