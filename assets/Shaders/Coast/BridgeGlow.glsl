// The bridge's light lines, drawn additively as strips that face the
// camera. Each strip vertex carries the strip's direction in its normal and
// (side, radius) in its first texture coordinate; the vertex stage pushes it
// sideways by the radius, across the direction and across the view, and
// never thinner than about two pixels so the far lines still read at dusk.
#pragma vestrel queue 3000
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _Intensity float 1.6
#pragma vestrel property _MinPixels float 2
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 2
#pragma vestrel property _Cull float 0

uniform float _Intensity;
uniform float _MinPixels;

#ifdef VERTEX
out vec4 v_Color;
out float v_Side;
out vec3 v_WorldPos;
void main() {
    vec3 wp = (vestrel_ObjectToWorld * vec4(a_Position, 1.0)).xyz;
    vec3 axis = mat3(vestrel_ObjectToWorld) * a_Normal;
    vec3 toCamera = vestrel_CameraPos - wp;
    float dist = length(toCamera);
    vec3 across = cross(axis, toCamera);
    // A strip with no length (or seen end on) widens along the camera's right instead.
    vec3 right = vec3(vestrel_MatrixV[0][0], vestrel_MatrixV[1][0], vestrel_MatrixV[2][0]);
    across = dot(across, across) > 1e-10 ? normalize(across) : right;
    // World size of one pixel at this distance, from the projection's vertical scale.
    float pixel = 2.0 * dist / max(vestrel_MatrixP[1][1], 1e-4) / 720.0;
    float radius = max(a_UV0.y, pixel * _MinPixels);
    wp += across * a_UV0.x * radius;
    v_Side = a_UV0.x;
    // Thin far lines keep the light of the near ones: the glow is spread, not dimmed.
    v_Color = a_Color * (a_UV0.y / radius * 0.6 + 0.4);
    v_WorldPos = wp;
    gl_Position = vestrel_MatrixVP * vec4(wp, 1.0);
}
#endif

#ifdef FRAGMENT
in vec4 v_Color;
in float v_Side;
in vec3 v_WorldPos;
out vec4 fragColor;
void main() {
    // A bright core with a soft falloff to the strip's edges.
    float core = exp(-v_Side * v_Side * 4.0);
    vec3 c = v_Color.rgb * core * _Intensity;
    fragColor = vec4(ApplyFog(c, v_WorldPos, vec3(0.0)), 1.0);
}
#endif
