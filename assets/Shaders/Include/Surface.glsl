// The vertex stage and the lighting that the lit surfaces share. The vertex
// stage passes world position and normal, a UV and the vertex colour on; a
// shader that also wants the world tangent defines SURFACE_TANGENT before
// including this. Included, never drawn on its own.

#ifdef VERTEX
out vec3 v_WorldPos;
out vec3 v_Normal;
#ifdef SURFACE_TANGENT
out vec4 v_Tangent;
#endif
out vec2 v_UV;
out vec4 v_Color;

// Places the (skinned) object-space point `p` in the world and on screen.
void SurfaceVertex(vec3 p, vec2 uv) {
    vec4 wp = vestrel_ObjectToWorld * vec4(p, 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = vestrel_NormalMatrix * ObjectNormal();
#ifdef SURFACE_TANGENT
    v_Tangent = vec4(mat3(vestrel_ObjectToWorld) * a_Tangent.xyz, a_Tangent.w);
#endif
    v_UV = uv;
    v_Color = a_Color;
    gl_Position = vestrel_MatrixVP * wp;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
#ifdef SURFACE_TANGENT
in vec4 v_Tangent;
#endif
in vec2 v_UV;
in vec4 v_Color;
out vec4 fragColor;

// The interpolated normal, turned toward the viewer on back faces.
vec3 FacingNormal() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    return n;
}

// `n` bent by a tangent-space normal-map texel (0..1 per channel), its
// slope scaled by `scale`.
vec3 NormalMapped(vec3 n, vec4 tangent, vec3 texel, float scale) {
    vec3 t = normalize(tangent.xyz - n * dot(n, tangent.xyz));
    vec3 b = cross(n, t) * tangent.w;
    vec3 tn = texel * 2.0 - 1.0;
    tn.xy *= scale;
    return normalize(mat3(t, b, n) * tn);
}

float RoughnessFromSmoothness(float smoothness) {
    float perceptual = 1.0 - smoothness;
    return max(perceptual * perceptual, 0.002);
}

// The main light (through `shadow`), the extra lights and ambient on a
// surface at v_WorldPos.
vec3 SurfaceLight(vec3 n, vec3 v, vec3 diffuse, vec3 specular, float roughness, float shadow) {
    vec3 color = DirectLight(n, v, -vestrel_MainLightDir, vestrel_MainLightColor * (shadow * vestrel_MainLightLayerOn),
                             diffuse, specular, roughness);
    color += AdditionalLights(v_WorldPos, n, v, diffuse, specular, roughness);
    color += AmbientLight(n) * diffuse;
    return color;
}
#endif
