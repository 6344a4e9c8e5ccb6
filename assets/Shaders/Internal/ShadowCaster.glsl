// Depth only, for the main light's shadow map.
uniform mat4 vestrel_ObjectToWorld;
uniform mat4 vestrel_MatrixVP;
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
void main() { gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(a_Position, 1.0)); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
