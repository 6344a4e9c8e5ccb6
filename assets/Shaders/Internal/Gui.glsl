// The GUI's draw list: textured quads, signed-distance rounded rects and
// rims, and glyphs from the coverage atlas, over whatever is on the screen.
// Positions arrive in screen pixels (y down); each vertex also carries its
// distances inside its clip, measured in the clip's frame, so rotated clips
// cut along their own edges.
uniform vec2 uViewport;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;

#ifdef VERTEX
// One quad per instance; the strip's four vertices are its corners.
layout(location = 0) in vec2 aOrigin;
layout(location = 1) in vec4 aEdges;  // across, down
layout(location = 2) in vec4 aUvs;    // at the top-left and bottom-right corners
layout(location = 3) in vec4 aClip;
layout(location = 4) in vec4 aClipLinear;     // clipFromScreen a, b, c, d
layout(location = 5) in vec4 aClipShiftHalf;  // clipFromScreen tx, ty; the rect's half size
layout(location = 6) in vec4 aColor;
layout(location = 7) in float aMode;
layout(location = 8) in vec4 aRadii;
layout(location = 9) in vec4 aBorders;
out vec4 vClipEdges;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocalHalf;
flat out vec4 vRadii;
flat out vec4 vBorders;
flat out float vMode;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 position = aOrigin + corner.x * aEdges.xy + corner.y * aEdges.zw;
    vec2 clipPosition = vec2(aClipLinear.x * position.x + aClipLinear.z * position.y,
                             aClipLinear.y * position.x + aClipLinear.w * position.y) + aClipShiftHalf.xy;
    // How far inside the clip, from each edge: linear across the quad.
    vClipEdges = vec4(clipPosition - aClip.xy, aClip.zw - clipPosition);
    vUv = mix(aUvs.xy, aUvs.zw, corner);
    vColor = aColor;
    // The position relative to the rect centre, and the half size.
    vec2 halfSize = aClipShiftHalf.zw;
    vLocalHalf = vec4((corner * 2.0 - 1.0) * halfSize, halfSize);
    vRadii = aRadii;
    vBorders = aBorders;
    vMode = aMode;
    gl_Position = vec4(position.x / uViewport.x * 2.0 - 1.0, 1.0 - position.y / uViewport.y * 2.0, 0.0, 1.0);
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
