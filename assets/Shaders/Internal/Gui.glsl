// The GUI's draw list: textured quads, signed-distance rounded rects and
// rims, and glyphs from the coverage atlas, over whatever is on the screen.
// Positions arrive in screen pixels (y down); each vertex also carries its
// distances inside its clip, measured in the clip's frame, so rotated clips
// cut along their own edges.
uniform vec2 uViewport;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;

#ifdef VERTEX
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aCorner;  // -1 or 1 in x and y
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aRadii;
layout(location = 6) in vec4 aBorders;
layout(location = 7) in vec4 aClipEdges;
layout(location = 8) in float aMode;
out vec4 vClipEdges;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocalHalf;
flat out vec4 vRadii;
flat out vec4 vBorders;
flat out float vMode;
void main() {
    vClipEdges = aClipEdges;
    vUv = aUv;
    vColor = aColor;
    // The position relative to the rect centre, and the half size.
    vLocalHalf = vec4(aCorner * aHalf, aHalf);
    vRadii = aRadii;
    vBorders = aBorders;
    vMode = aMode;
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec4 vClipEdges;
in vec2 vUv;
in vec4 vColor;
in vec4 vLocalHalf;
flat in vec4 vRadii;
flat in vec4 vBorders;
flat in float vMode;
out vec4 fragColor;

// Signed distance to a rounded box centred at 0 (y down); radii top-left,
// top-right, bottom-right, bottom-left.
float RoundedBox(vec2 p, vec2 halfSize, vec4 r) {
    float radius = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    vec2 q = abs(p) - halfSize + radius;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - radius;
}

vec3 LinearToDisplay(vec3 c) {
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}

// Modes: 0 white, 1 texture, 2 texture without its alpha, 3 glyph, 4 and 5
// the same as 1 and 2 for textures that sample as linear light (sRGB and
// render textures), encoded back, since the GUI blends in display values.
void main() {
    // Left and top edges are inside, right and bottom outside.
    if (vClipEdges.x < 0.0 || vClipEdges.y < 0.0 || vClipEdges.z <= 0.0 || vClipEdges.w <= 0.0) discard;
    vec4 color = vColor;
    int mode = int(vMode + 0.5);
    if (mode == 3) {
        color.a *= texture(uAtlas, vUv).r;
    } else {
        if (mode != 0) {
            vec4 t = texture(uTexture, vUv);
            if (mode >= 4) t.rgb = LinearToDisplay(t.rgb);
            if (mode == 2 || mode == 5) t.a = 1.0;
            color *= t;
        }
        vec2 p = vLocalHalf.xy;
        vec2 halfSize = vLocalHalf.zw;
        float coverage = clamp(0.5 - RoundedBox(p, halfSize, vRadii), 0.0, 1.0);
        if (any(greaterThan(vBorders, vec4(0.0)))) {
            // The rim: the outer shape minus the inner one, inset by the borders.
            vec2 innerCentre = vec2(vBorders.x - vBorders.z, vBorders.y - vBorders.w) * 0.5;
            vec2 innerHalf = max(halfSize - vec2(vBorders.x + vBorders.z, vBorders.y + vBorders.w) * 0.5, vec2(0.0));
            vec4 innerRadii = max(vRadii - vec4(max(vBorders.x, vBorders.y), max(vBorders.z, vBorders.y),
                                                max(vBorders.z, vBorders.w), max(vBorders.x, vBorders.w)), vec4(0.0));
            float inner = RoundedBox(p - innerCentre, innerHalf, innerRadii);
            if (innerHalf.x > 0.0 && innerHalf.y > 0.0) coverage *= clamp(0.5 + inner, 0.0, 1.0);
        }
        color.a *= coverage;
    }
    if (color.a <= 0.0) discard;
    fragColor = color;
}
#endif
