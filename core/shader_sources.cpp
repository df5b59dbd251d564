// GLSL sources of the seven programs: the five model programs (lit, env, norm_lit, norm_env,
// norm_spec_lit), which share one vertex stage chosen by #defines, and the two ground programs
// (terrain_normals composes decal normal maps into the ground's normal map; terrain lights the
// ground with its normal and specular maps).
#include "core/core_internal.h"

// Every program source starts with the bone limit of the skinned vertex stage.
#define SHADER_HEADER "#define MAX_BONE 10\n"

// The light's data on its way between the stages. The same text goes into the vertex stages that
// light and into SHADER_FRAGMENT_LIGHTING, because a varying must have the same name and type on
// both sides for the program to link. ambient.a also carries the opacity, which shade() multiplies
// by the texel's alpha. With two ambient terms the alpha sum can pass 1, for instance 1.0 + 1.0 =
// 2.0, so SHADER_LIGHT_TERMS caps it.
#define SHADER_LIGHT_VARYINGS                                                                      \
    "varying vec3 light;\n"                                                                        \
    "varying vec4 diffuse;\n"                                                                      \
    "varying vec4 ambient;\n"

// Per-vertex terms of light 0; extra_ambient is added to the ambient term (the light model's).
#define SHADER_LIGHT_TERMS(extra_ambient)                                                          \
    "    light = normalize(gl_LightSource[0].position.xyz);\n"                                     \
    "    diffuse = gl_FrontMaterial.diffuse * gl_LightSource[0].diffuse;\n"                        \
    "    ambient = gl_FrontMaterial.ambient * gl_LightSource[0].ambient " extra_ambient ";\n"      \
    "    ambient.a = min(ambient.a, 1.0);\n"

// The lighting of the lit programs: light_terms(n) sets ndl and rdl, shade() applies the ambient,
// the diffuse (scaled), the texel, the specular and the fog.
#define SHADER_FRAGMENT_LIGHTING                                                                   \
    "varying vec3 viewer;\n" SHADER_LIGHT_VARYINGS "float ndl;\n"                                  \
    "float rdl;\n"                                                                                 \
    "void light_terms(vec3 n) {\n"                                                                 \
    "    ndl = dot(n, light);\n"                                                                   \
    "    rdl = max(dot(reflect(normalize(viewer), n), light), 0.0);\n"                             \
    "    if (ndl < 0.0) {\n"                                                                       \
    "        ndl = 0.0;\n"                                                                         \
    "        rdl = 0.0;\n"                                                                         \
    "    }\n"                                                                                      \
    "}\n"                                                                                          \
    "vec4 shade(vec4 texel, float diffuse_scale, vec3 specular) {\n"                               \
    "    vec3 rgb = (ambient.rgb + diffuse.rgb * ndl * diffuse_scale) * texel.rgb + specular;\n"   \
    "    float z = gl_FragCoord.z / gl_FragCoord.w;\n"                                             \
    "    float f = clamp(exp2(-1.4426950408889634 * gl_Fog.density * z), 0.0, 1.0);\n"             \
    "    return vec4(mix(gl_Fog.color.rgb, rgb, f), ambient.a * texel.a);\n"                       \
    "}\n"

// Skinning with up to MAX_BONE bones: nbones == 0 is the plain fixed-function transform.
#define MODEL_VERTEX_STAGE                                                                         \
    "uniform int nbones;\n"                                                                        \
    "uniform vec3 bone_c[MAX_BONE];\n"                                                             \
    "uniform vec3 bone_t[MAX_BONE];\n"                                                             \
    "uniform mat3 bone_r[MAX_BONE];\n"                                                             \
    "varying vec3 normal;\n"                                                                       \
    "varying vec3 viewer;\n"                                                                       \
    "#ifdef USE_TANGENT\n"                                                                         \
    "varying vec3 tangent;\n"                                                                      \
    "#endif\n"                                                                                     \
    "#ifdef USE_LIGHT\n" SHADER_LIGHT_VARYINGS "#endif\n"                                          \
    "void main() {\n"                                                                              \
    "    if (nbones == 0) {\n"                                                                     \
    "        normal = normalize(gl_NormalMatrix * gl_Normal);\n"                                   \
    "#ifdef USE_TANGENT\n"                                                                         \
    "        tangent = normalize(gl_NormalMatrix * gl_MultiTexCoord1.xyz);\n"                      \
    "#endif\n"                                                                                     \
    "        vec4 v = gl_ModelViewMatrix * gl_Vertex;\n"                                           \
    "        viewer = v.xyz / v.w;\n"                                                              \
    "        gl_Position = ftransform();\n"                                                        \
    "    } else {\n"                                                                               \
    "        vec3 p = vec3(0.0);\n"                                                                \
    "        vec3 ns = vec3(0.0);\n"                                                               \
    "        vec3 ts = vec3(0.0);\n"                                                               \
    "        for (int i = 0; i < 4; i++) {\n"                                                      \
    "            float w = gl_MultiTexCoord2[i];\n"                                                \
    "            int b = int(gl_MultiTexCoord3[i]);\n"                                             \
    "            p += w * (bone_r[b] * (gl_Vertex.xyz - bone_c[b]) + bone_t[b]);\n"                \
    "            ns += w * (bone_r[b] * gl_Normal);\n"                                             \
    "            ts += w * (bone_r[b] * gl_MultiTexCoord1.xyz);\n"                                 \
    "        }\n"                                                                                  \
    "        viewer = (gl_ModelViewMatrix * vec4(p, 1.0)).xyz;\n"                                  \
    "        normal = normalize(gl_NormalMatrix * ns);\n"                                          \
    "#ifdef USE_TANGENT\n"                                                                         \
    "        tangent = normalize(gl_NormalMatrix * ts);\n"                                         \
    "#endif\n"                                                                                     \
    "        gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);\n"                         \
    "    }\n"                                                                                      \
    "#ifdef USE_LIGHT\n" SHADER_LIGHT_TERMS(                                                       \
        "+ gl_LightModel.ambient * gl_FrontMaterial.ambient") "#endif\n"                           \
                                                              "#ifdef USE_TEXCOORD\n"              \
                                                              "    gl_TexCoord[0] = "              \
                                                              "gl_MultiTexCoord0;\n"               \
                                                              "#endif\n"                           \
                                                              "#ifdef USE_COLOUR\n"                \
                                                              "    gl_FrontColor = gl_Color;\n"    \
                                                              "#endif\n"                           \
                                                              "}\n"

// The defines must stand before MODEL_VERTEX_STAGE, whose #ifdef lines test them. With bones,
// gl_MultiTexCoord2 holds four weights and gl_MultiTexCoord3 the four bone numbers. Each number
// must lie in 0 to 9 even where its weight is 0, because the arrays are indexed anyway, and the
// weights must add up to 1, as nothing rescales the position. A bone turns the vertex about bone_c
// and then shifts it by bone_t: with centre (1,0,0), a quarter turn about z and bone_t (1,0,0),
// the vertex (3,0,0) becomes (0,2,0) + (1,0,0) = (1,2,0).
static const char lit_vertex[] = SHADER_HEADER "#define USE_LIGHT\n"
                                               "#define USE_TEXCOORD\n" MODEL_VERTEX_STAGE;
// Without USE_LIGHT no light term reaches the fragment stage; the vertex colour does instead,
// written to gl_FrontColor and read there as gl_Color. Texture coordinates are not passed on,
// because env_fragment works out its own from normal and viewer, which the shared stage writes in
// both the skinned and the unskinned branch.
static const char env_vertex[] = SHADER_HEADER "#define USE_COLOUR\n" MODEL_VERTEX_STAGE;
// Serves two programs, norm_lit and norm_spec_lit, so a change here must suit both fragment
// stages. USE_TANGENT takes the tangent from gl_MultiTexCoord1 and turns it like the normal, by
// the bones and then by gl_NormalMatrix. It need not be exactly perpendicular to the normal, since
// bump_normal() straightens it for each fragment, but it must not be parallel to it: nothing would
// then be left to normalize.
static const char norm_lit_vertex[] = SHADER_HEADER "#define USE_LIGHT\n"
                                                    "#define USE_TEXCOORD\n"
                                                    "#define USE_TANGENT\n" MODEL_VERTEX_STAGE;
// USE_TEXCOORD is needed here for the normal map, although the picture itself is looked up by
// direction: bump_normal() samples nmap at gl_TexCoord[0]. The colour again replaces the light
// terms, so the material and light 0 have no say in this program.
static const char norm_env_vertex[] = SHADER_HEADER "#define USE_COLOUR\n"
                                                    "#define USE_TEXCOORD\n"
                                                    "#define USE_TANGENT\n" MODEL_VERTEX_STAGE;

// The tangent frame (t, b, n) of the interpolated normal, and the normal map's normal in it.
#define BUMP_NORMAL                                                                                \
    "varying vec3 tangent;\n"                                                                      \
    "uniform sampler2D nmap;\n"                                                                    \
    "vec3 bump_normal() {\n"                                                                       \
    "    vec3 n = normalize(normal);\n"                                                            \
    "    vec3 t = normalize(tangent - n * dot(n, tangent));\n"                                     \
    "    vec3 b = cross(n, t);\n"                                                                  \
    "    vec3 d = texture2D(nmap, gl_TexCoord[0].st).rgb * 2.0 - 1.0;\n"                           \
    "    return normalize(mat3(t, b, n) * d);\n"                                                   \
    "}\n"

// The angular reflection map: straight up at the centre, straight down on the radius-0.5 circle.
#define ENV_LOOKUP                                                                                 \
    "uniform mat3 envmat;\n"                                                                       \
    "vec2 env_coordinate(vec3 n) {\n"                                                              \
    "    vec3 v = normalize(envmat * reflect(viewer, n));\n"                                       \
    "    return normalize(v.xz) * acos(v.y) * 0.15915494309189535 + 0.5;\n"                        \
    "}\n"

// Expands to a bare expression without a semicolon, and the exponent is passed as a string literal
// because it is pasted into the source text. light_terms() must have run first, since rdl is a
// global that it sets. A larger exponent narrows the highlight: rdl = 0.5 gives 0.25 with exponent
// 2 and about 0.004 with exponent 8.
#define MATERIAL_SPECULAR(exponent)                                                                \
    "gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb * pow(rdl, " exponent ")"

// Interpolation shortens the normal, hence the normalize before light_terms(), which must come
// before shade() because ndl and rdl are globals. viewer runs from the eye to the surface, so
// reflecting it gives the mirrored line of sight that rdl compares with the light; a surface
// turned away from the light loses its highlight too. The specular is added after the texel
// product and so is not tinted by the texture. The fog factor equals exp(-density * z): density
// 0.01 at z = 100 keeps about 0.37 of the lit colour.
static const char lit_fragment[] =
    SHADER_HEADER "uniform sampler2D tex;\n"
                  "varying vec3 normal;\n" SHADER_FRAGMENT_LIGHTING "void main() {\n"
                  "    light_terms(normalize(normal));\n"
                  "    vec3 specular = " MATERIAL_SPECULAR(
                      "gl_FrontMaterial.shininess") ";\n"
                                                    "    gl_FragColor = shade(texture2D(tex, "
                                                    "gl_TexCoord[0].st), 1.0, specular);\n"
                                                    "}\n";

// envmat turns the reflected direction from eye space into the space of the map. viewer may have
// any length above zero, because reflect() only scales with it and the result is normalized. The
// angle from straight up becomes the distance from the centre: v = (1,0,0) has acos(0), about
// 1.571, times 0.159 = 0.25, so it reads the map at (0.75, 0.5), and v = (0,0,-1) reads it at
// (0.5, 0.25). gl_Color scales the alpha as well as the colour, and no fog is applied.
static const char env_fragment[] = SHADER_HEADER
    "uniform sampler2D tex;\n"
    "varying vec3 normal;\n"
    "varying vec3 viewer;\n" ENV_LOOKUP "void main() {\n"
    "    gl_FragColor = texture2D(tex, env_coordinate(normalize(normal))) * gl_Color;\n"
    "}\n";

// Differs from lit_fragment in the normal alone. The declaration of normal must precede
// BUMP_NORMAL, which uses it, while viewer comes with SHADER_FRAGMENT_LIGHTING and is therefore
// not declared again. bump_normal() first removes from the tangent its part along n: with n =
// (0,0,1) and tangent (0.8,0,0.6) it gets t = (1,0,0) and b = (0,1,0). A map texel of (0.5, 0.5,
// 1.0) decodes to (0,0,1) and leaves the surface normal as it was.
static const char norm_lit_fragment[] =
    SHADER_HEADER "uniform sampler2D tex;\n"
                  "varying vec3 normal;\n" SHADER_FRAGMENT_LIGHTING BUMP_NORMAL "void main() {\n"
                  "    light_terms(bump_normal());\n"
                  "    vec3 specular = " MATERIAL_SPECULAR(
                      "gl_FrontMaterial.shininess") ";\n"
                                                    "    gl_FragColor = shade(texture2D(tex, "
                                                    "gl_TexCoord[0].st), 1.0, specular);\n"
                                                    "}\n";

// Two textures are read at different places: nmap at the model's own coordinates, tex at the point
// that the reflected direction selects. viewer is declared here because ENV_LOOKUP uses it and the
// lighting text that would bring it is absent. A small bump moves the picture strongly, since
// tilting the normal by 10 degrees within the plane of reflection turns the reflected ray by 20.
static const char norm_env_fragment[] =
    SHADER_HEADER "uniform sampler2D tex;\n"
                  "varying vec3 normal;\n"
                  "varying vec3 viewer;\n" BUMP_NORMAL ENV_LOOKUP "void main() {\n"
                  "    gl_FragColor = texture2D(tex, env_coordinate(bump_normal())) * gl_Color;\n"
                  "}\n";

// An alpha byte of 255 in the specular map selects the material's own shininess.
static const char norm_spec_lit_fragment[] =
    SHADER_HEADER "uniform sampler2D tex;\n"
                  "uniform sampler2D smap;\n"
                  "varying vec3 normal;\n" SHADER_FRAGMENT_LIGHTING BUMP_NORMAL "void main() {\n"
                  "    light_terms(bump_normal());\n"
                  "    vec4 s = texture2D(smap, gl_TexCoord[0].st);\n"
                  "    float e = s.a * 128.0 + 0.125;\n"
                  "    if (e >= 127.875) e = gl_FrontMaterial.shininess;\n"
                  "    vec3 specular = s.rgb * gl_LightSource[0].specular.rgb * pow(rdl, e);\n"
                  "    gl_FragColor = shade(texture2D(tex, gl_TexCoord[0].st), 1.0, specular);\n"
                  "}\n";

// The ground normal map keeps x and z in red and blue (y follows from them) and a light factor
// in green that decals leave alone.
static const char terrain_normals_vertex[] =
    SHADER_HEADER "varying vec2 tc;\n"
                  "void main() {\n"
                  "    vec4 v = gl_TextureMatrix[1] * gl_Vertex;\n"
                  "    tc = v.xy / v.w;\n"
                  "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                  "    gl_Position = ftransform();\n"
                  "}\n";

// The decal's blue, its outward axis, becomes y here. The decal normal is turned by the screen
// rotation and then set into a frame whose y axis is the ground's normal. On flat ground, (0,1,0),
// that frame is r0 = (1,0,0), r2 = (0,0,1) and changes nothing. The output holds x and z alone, so
// the sign of y is lost. A horizontal part longer than 126/128 is laid flat and cut to 0.984,
// which keeps both channels inside 0 to 1: x = 0.984 is stored as 0.992. Alpha is the decal's own.
static const char terrain_normals_fragment[] = SHADER_HEADER
    "uniform sampler2D tex;\n"
    "uniform sampler2D base;\n"
    "varying vec2 tc;\n"
    "void main() {\n"
    // The decal's rotation on screen, from how its s coordinate runs.
    "    vec2 m0 = normalize(vec2(dFdx(gl_TexCoord[0].s), -dFdy(gl_TexCoord[0].s)));\n"
    "    vec2 m1 = vec2(-m0.y, m0.x);\n"
    "    vec4 c = texture2D(tex, gl_TexCoord[0].st);\n"
    "    vec3 n = vec3(c.r, c.b, c.g) * 2.0 - 1.0;\n"
    "    n.x = -n.x;\n"
    "    vec2 xz = vec2(n.x, n.z);\n"
    "    n.x = dot(xz, m0);\n"
    "    n.z = dot(xz, m1);\n"
    "    vec4 g = texture2D(base, tc);\n"
    "    float baselen = g.g;\n"
    "    float bx = g.r * 2.0 - 1.0;\n"
    "    float bz = g.b * 2.0 - 1.0;\n"
    "    vec3 r1 = vec3(bx, sqrt(max(1.0 - bx * bx - bz * bz, 0.0)), bz);\n"
    "    vec3 r0 = vec3(1.0, 0.0, 0.0);\n"
    "    vec3 r2 = normalize(cross(r0, r1));\n"
    "    r0 = normalize(cross(r1, r2));\n"
    "    n = normalize(mat3(r0, r1, r2) * n);\n"
    "    float limit = 126.0 / 128.0;\n"
    "    if (n.x * n.x + n.z * n.z > limit * limit) {\n"
    "        n.y = 0.0;\n"
    "        n = normalize(n) * limit;\n"
    "    }\n"
    "    gl_FragColor = vec4((n.x + 1.0) / 2.0, baselen, (n.z + 1.0) / 2.0, c.a);\n"
    "}\n";

// Passes no normal, because terrain_fragment rebuilds it from the normal map and applies
// gl_NormalMatrix itself; the map must therefore be in the ground's object space, with y up. There
// is no bone branch either. One coordinate set addresses the ground's colour, normal and specular
// maps, so the three must cover the same area. The green factor read there scales diffuse and
// specular but not ambient: 0.5 halves both and leaves the ambient light whole.
static const char terrain_vertex[] = SHADER_HEADER
    "varying vec3 viewer;\n" SHADER_LIGHT_VARYINGS "void main() {\n"
    "    vec4 v = gl_ModelViewMatrix * gl_Vertex;\n"
    "    viewer = v.xyz / v.w;\n" SHADER_LIGHT_TERMS("") "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                                                         "    gl_Position = ftransform();\n"
                                                         "}\n";

// The ground specular map keeps the intensity in red and the exponent / 128 in green.
static const char terrain_fragment[] =
    SHADER_HEADER "uniform sampler2D tex;\n"
                  "uniform sampler2D nmap;\n"
                  "uniform sampler2D smap;\n" SHADER_FRAGMENT_LIGHTING "void main() {\n"
                  "    vec2 st = gl_TexCoord[0].st;\n"
                  "    vec4 g = texture2D(nmap, st);\n"
                  "    float len = g.g;\n"
                  "    float nx = g.r * 2.0 - 1.0;\n"
                  "    float nz = g.b * 2.0 - 1.0;\n"
                  "    vec3 n = vec3(nx, sqrt(max(1.0 - nx * nx - nz * nz, 0.0)), nz);\n"
                  "    light_terms(normalize(gl_NormalMatrix * n));\n"
                  "    vec4 s = texture2D(smap, st);\n"
                  "    vec3 specular = s.r * gl_LightSource[0].specular.rgb *\n"
                  "                    pow(rdl, s.g * 128.0 + 0.125) * len;\n"
                  "    gl_FragColor = shade(texture2D(tex, st), len, specular);\n"
                  "}\n";

// The row number is the slot number, so the order must follow the SHADER_ slot constants; a moved
// row would make the sampler and matrix setup address the wrong program. Row 0 has no sources, and
// gl_init_shaders starts building at slot 1. A new slot needs its row here before the build loop
// reaches it. norm_lit_vertex is compiled once for each of its two rows, as slots share no shader
// objects. The third field is the label used in the log.
ShaderSource shader_sources[SHADER_SLOT_COUNT] = {
    {NULL, NULL, NULL},
    {lit_vertex, lit_fragment, "lit"},
    {env_vertex, env_fragment, "env"},
    {norm_lit_vertex, norm_lit_fragment, "norm_lit"},
    {norm_env_vertex, norm_env_fragment, "norm_env"},
    {norm_lit_vertex, norm_spec_lit_fragment, "norm_spec_lit"},
    {terrain_normals_vertex, terrain_normals_fragment, "terrain_normals"},
    {terrain_vertex, terrain_fragment, "terrain"},
};
