// A character's soft contact shadow on a 2 x 2 m floor quad. The four points
// are the heels and toes of both feet, relative to the quad's centre in x and
// z, with their heights above the floor in y. Each foot casts a soft capsule
// from heel to toe that is darkest where the foot touches the floor and fades
// as the foot lifts, widening a little as it goes up.
#pragma vestrel queue 2990
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _LeftHeel vector 0 0 0 0
#pragma vestrel property _LeftToe vector 0 0 0 0
#pragma vestrel property _RightHeel vector 0 0 0 0
#pragma vestrel property _RightToe vector 0 0 0 0
#pragma vestrel property _ShadowStrength float 0.55
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 0
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 0

uniform vec4 _LeftHeel;
uniform vec4 _LeftToe;
uniform vec4 _RightHeel;
uniform vec4 _RightToe;
uniform float _ShadowStrength;

#ifdef VERTEX
out vec2 v_Local;
void main() {
    vec3 p = ObjectPosition();
    v_Local = p.xz;
    gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(p, 1.0));
}
#endif

#ifdef FRAGMENT
in vec2 v_Local;
out vec4 fragColor;

// Shade of one foot: distance to the heel-toe segment against a radius that
// grows with the foot's height, weighted down by that height.
float Foot(vec4 heel, vec4 toe) {
    vec2 a = heel.xz, b = toe.xz;
    vec2 ab = b - a;
    float t = clamp(dot(v_Local - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    float height = max(mix(heel.y, toe.y, t), 0.0);
    float d = length(v_Local - (a + ab * t));
    float radius = 0.055 + 0.35 * height;
    float lift = 1.0 - smoothstep(0.0, 0.3, height);
    return (1.0 - smoothstep(radius * 0.35, radius, d)) * lift;
}

void main() {
    float shade = max(Foot(_LeftHeel, _LeftToe), Foot(_RightHeel, _RightToe));
    // Never past the quad's edge, whatever the feet do.
    vec2 edge = abs(v_Local);
    shade *= 1.0 - smoothstep(0.85, 1.0, max(edge.x, edge.y));
    fragColor = vec4(0.0, 0.0, 0.0, clamp(shade * _ShadowStrength, 0.0, 1.0));
}
#endif
