// Depth only, for the main light's shadow map; built with the common chunk
// so skinned meshes cast where they stand.
#ifdef VERTEX
void main() { gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0)); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
