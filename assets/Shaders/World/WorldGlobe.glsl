// The world-tour Earth, drawn into a GUI rect: each pixel casts a ray from a
// camera CamDistance (3.2) out on the view axis at the unit sphere, the same
// perspective the pins are placed with, and samples the equirectangular maps
// at the latitude and longitude it hits.
// _ViewParams: centre longitude and latitude (radians), zoom, rect aspect.
// _TimeParams: day phase 0..1 (the sun's longitude), night-side light,
// alpha, 1 for the small corner inset.
// The close-ups of Korea, Seoul and Busan are sharper crops of the same day
// map; each fades in over its own box as the zoom nears the view it serves.
#pragma vestrel queue 3000
#pragma vestrel tag RenderType Transparent
#pragma vestrel property _MainTex texture white
#pragma vestrel property _NightTex texture black
#pragma vestrel property _SpecTex texture black
#pragma vestrel property _CloudTex texture black
#pragma vestrel property _KoreaTex texture black
#pragma vestrel property _SeoulTex texture black
#pragma vestrel property _BusanTex texture black
#pragma vestrel property _ViewParams vector 0 0 1 1
#pragma vestrel property _TimeParams vector 0 0.42 1 0
#pragma vestrel property _Surface float 1
#pragma vestrel property _Blend float 0
#pragma vestrel property _ZWrite float 0
#pragma vestrel property _Cull float 0

uniform sampler2D _MainTex;
uniform sampler2D _NightTex;
uniform sampler2D _SpecTex;
uniform sampler2D _CloudTex;
uniform sampler2D _KoreaTex;
uniform sampler2D _SeoulTex;
uniform sampler2D _BusanTex;
uniform vec4 _ViewParams;
uniform vec4 _TimeParams;

#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV0;
    v_Color = a_Color;
    gl_Position = vestrel_MatrixVP * (vestrel_ObjectToWorld * vec4(ObjectPosition(), 1.0));
}
#endif

#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
out vec4 fragColor;

const float CamDistance = 3.2;
const float PI = 3.14159265;

vec2 MapUv(float lat, float lon) {
    return vec2(fract(lon / (2.0 * PI) + 0.5), clamp(lat / PI + 0.5, 0.0, 1.0));
}

// Boxes of the close-ups in degrees (south, north, west, east), as the map
// generator cuts them; rows run from the south like the world map's.
const vec4 KoreaBox = vec4(30.0, 43.0, 121.5, 134.5);
const vec4 SeoulBox = vec4(37.2, 37.9, 126.6, 127.4);
const vec4 BusanBox = vec4(34.9, 35.5, 128.7, 129.4);

// Lays a close-up over `base` inside its box, feathered at the box's edges.
// An unbound close-up samples the clear default and leaves the base alone.
vec3 Closeup(sampler2D tex, vec4 box, vec2 latLonDeg, float fade, vec3 base) {
    if (fade <= 0.0) return base;
    vec2 uv = vec2((latLonDeg.y - box.z) / (box.w - box.z), (latLonDeg.x - box.x) / (box.y - box.x));
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return base;
    vec2 edge = min(uv, 1.0 - uv);
    float feather = smoothstep(0.0, 0.08, min(edge.x, edge.y));
    vec4 c = texture(tex, uv);
    return mix(base, c.rgb, fade * feather * c.a);
}

void main() {
    float lon0 = _ViewParams.x, lat0 = _ViewParams.y;
    float k = 0.345 / max(_ViewParams.z, 0.85);
    float aspect = max(_ViewParams.w, 0.25);
    // The ray through this pixel, in view space (z towards the camera).
    vec2 ndc = v_UV * 2.0 - 1.0;
    vec3 dir = vec3(ndc.x * k * aspect, ndc.y * k, -1.0);
    float a = dot(dir, dir);
    float b = -2.0 * CamDistance;  // 2 dot(origin, dir) with origin (0, 0, D)
    float c = CamDistance * CamDistance - 1.0;
    float disc = b * b - 4.0 * a * c;
    float alpha = _TimeParams.z * v_Color.a;
    // The ray's closest approach to the centre, for the atmosphere's rim.
    float tMin = CamDistance / a;
    float miss = length(vec3(0.0, 0.0, CamDistance) + tMin * dir);
    if (disc < 0.0) {
        float glow = _TimeParams.w > 0.5 ? 0.0 : clamp(1.0 - (miss - 1.0) * 14.0, 0.0, 1.0);
        fragColor = vec4(vec3(0.35, 0.62, 1.0), glow * glow * 0.55 * alpha);
        return;
    }
    float t = (-b - sqrt(disc)) / (2.0 * a);
    vec3 p = vec3(0.0, 0.0, CamDistance) + t * dir;
    float sinLat = clamp(p.y * cos(lat0) + p.z * sin(lat0), -1.0, 1.0);
    float lat = asin(sinLat);
    float lon = lon0 + atan(p.x, p.z * cos(lat0) - p.y * sin(lat0));
    vec2 uv = MapUv(lat, lon);

    // The sun stands over the equator at the day phase's longitude.
    float sunLon = _TimeParams.x * 2.0 * PI - PI;
    vec3 n = vec3(cos(lat) * cos(lon), sin(lat), cos(lat) * sin(lon));
    vec3 sun = vec3(cos(sunLon), 0.0, sin(sunLon));
    float light = dot(n, sun);
    float day = smoothstep(-0.12, 0.18, light);

    vec3 dayColor = texture(_MainTex, uv).rgb;
    vec2 latLonDeg = vec2(lat, mod(lon + PI, 2.0 * PI) - PI) * (180.0 / PI);
    float zoom = _ViewParams.z;
    dayColor = Closeup(_KoreaTex, KoreaBox, latLonDeg, smoothstep(2.2, 4.8, zoom), dayColor);
    float cityFade = smoothstep(14.0, 36.0, zoom);
    dayColor = Closeup(_SeoulTex, SeoulBox, latLonDeg, cityFade, dayColor);
    dayColor = Closeup(_BusanTex, BusanBox, latLonDeg, cityFade, dayColor);
    vec3 night = texture(_NightTex, uv).rgb;
    float water = texture(_SpecTex, uv).r;
    vec2 cloudUv = vec2(fract(uv.x + _TimeParams.x * 0.35), uv.y);
    float cloud = texture(_CloudTex, cloudUv).r;

    float ambient = _TimeParams.y;
    vec3 lit = dayColor * mix(ambient, 1.0, day * max(light, 0.0) * 0.6 + 0.4 * day);
    lit += night * (1.0 - day) * 1.4;
    // The sun's glint on open water, seen from the camera on the view axis.
    vec3 view = normalize(vec3(0.0, 0.0, CamDistance) - p);
    vec3 sunView = vec3(
        sun.x * -sin(lon0) + sun.z * cos(lon0),
        sun.y * cos(lat0) - sin(lat0) * (sun.x * cos(lon0) + sun.z * sin(lon0)),
        sun.y * sin(lat0) + cos(lat0) * (sun.x * cos(lon0) + sun.z * sin(lon0)));
    vec3 h = normalize(view + sunView);
    float spec = pow(max(dot(p, h), 0.0), 48.0) * water * day;
    lit += vec3(1.0, 0.95, 0.85) * spec * 0.55;
    lit = mix(lit, vec3(mix(ambient * 0.5, 1.0, day)), cloud * 0.75);
    // The limb thins into the atmosphere's blue.
    float rim = 1.0 - clamp(dot(view, p), 0.0, 1.0);
    lit = mix(lit, vec3(0.45, 0.7, 1.0), pow(rim, 3.0) * 0.6);
    fragColor = vec4(lit * v_Color.rgb, alpha);
}
#endif
