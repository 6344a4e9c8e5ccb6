// How large a pixel's blur is, from the depth buffer: shared by the depth of
// field's passes so they agree on what is in focus.
uniform highp sampler2D _DepthTex;
uniform vec2 _ClipPlanes;       // near, far
uniform vec4 _Dof;              // mode (0 off, 1 gaussian, 2 bokeh), a, b, max radius in pixels
uniform vec2 _DofFocus;         // focus distance (bokeh) or start (gaussian), end (gaussian)

float LinearDepth(vec2 uv) {
    float z = texture(_DepthTex, uv).r * 2.0 - 1.0;
    float n = _ClipPlanes.x, f = _ClipPlanes.y;
    return 2.0 * n * f / (f + n - z * (f - n));
}

// In pixels of the camera's target.
float CircleOfConfusion(float depth) {
    if (_Dof.x < 1.5) return smoothstep(_DofFocus.x, _DofFocus.y, depth) * _Dof.w;
    // Thin lens: blur grows with the distance from the focus plane.
    float coc = _Dof.y * abs(depth - _DofFocus.x) / max(depth, 0.001);
    return min(coc, _Dof.w);
}
