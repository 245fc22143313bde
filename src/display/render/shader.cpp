#include "display/render/shader.h"

namespace display {
namespace {

constexpr Shader kBuiltInShaders[] = {
    {.name = "sprite", .source = "vec4 Shade() { return texture(_MainTex, uv) * tint; }", .acceptsAtlas = true},

    {.name = "vertex_color", .source = "vec4 Shade() { return tint; }"},

    {.name = "grey",
     .source = R"(
       vec4 Shade() {
         vec4 color = texture(_MainTex, uv) * tint;
         return vec4(vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114))), color.a);
       })",
     .acceptsAtlas = true},

    // Covers all but a circle: with black, or with the main texture as it fades into "_MixTex".
    {.name = "circle_wipe",
     .source = R"(
       uniform float _Radius, _MixRate;
       uniform vec4 _Center;
       uniform sampler2D _MixTex;

       float Cover() {
         float fromCenter = distance(uv, _Center.xy);
         float edge = clamp((fromCenter - _Radius) / max(fwidth(fromCenter), 1e-6) + 0.5, 0.0, 1.0);
         return _Radius <= 0.0 ? 1.0 : _Radius >= 1.0 ? 0.0 : edge;
       }
       vec4 Shade() { return mix(texture(_MainTex, uv), texture(_MixTex, uv), _MixRate) * tint.a * Cover(); })",
     .setDefaults =
         [](ShaderProperties& defaults) {
           defaults.SetTexture("_MainTex", Texture::Black());
           defaults.SetTexture("_MixTex", Texture::Black());
           defaults.SetVector("_Center", {0.5f, 0.5f, 0, 0});
           defaults.SetFloat("_Radius", 0);
           defaults.SetFloat("_MixRate", 0);
         }},

    // The width is in pixels of the reference size, where the material has one, else of the texture.
    {.name = "outline",
     .source = R"(
       uniform vec4 _OutlineColor;
       uniform float _OutlineWidth, _OutlineReferenceTexWidth, _OutlineReferenceTexHeight;
       const int kDirections = 12;

       vec4 Shade() {
         vec2 size = vec2(_OutlineReferenceTexWidth, _OutlineReferenceTexHeight);
         if (min(size.x, size.y) <= 0.0) size = vec2(textureSize(_MainTex, 0));
         float near = 0.0;
         for (int i = 0; i < kDirections; ++i) {
           float angle = radians(360.0) * float(i) / float(kDirections);
           near = max(near, texture(_MainTex, uv + vec2(cos(angle), sin(angle)) * _OutlineWidth / size).a);
         }
         vec4 body = texture(_MainTex, uv);
         return body * tint + vec4(_OutlineColor.rgb, 1.0) * _OutlineColor.a * near * (1.0 - body.a) * tint.a;
       })",
     .setDefaults =
         [](ShaderProperties& defaults) {
           defaults.SetColor("_OutlineColor", Rgba::White());
           defaults.SetFloat("_OutlineWidth", 3);
         }},

    // For blits: puts the part "_Bounds" of the source at "_Rect" of the target (mirrored where its size is
    // negative), turned by "_RotationZ" radians about "_Pivot".
    {.name = "copy",
     .source = R"(
       uniform vec4 _Rect, _Pivot, _Bounds;
       uniform float _RotationZ;

       vec4 Shade() {
         vec2 pixels = (uv - _Rect.xy - _Pivot.xy * _Rect.zw) * _TargetSize * sign(_Rect.zw);
         float c = cos(_RotationZ), s = sin(_RotationZ);
         vec2 inPart = mat2(c, -s, s, c) * pixels / abs(_Rect.zw * _TargetSize) + _Pivot.xy;
         bool inside = all(greaterThanEqual(inPart, vec2(0.0))) && all(lessThanEqual(inPart, vec2(1.0)));
         return inside ? textureLod(_MainTex, _Bounds.xy + inPart * _Bounds.zw, 0.0) * tint : vec4(0.0);
       })",
     .setDefaults =
         [](ShaderProperties& defaults) {
           defaults.SetVector("_Rect", {0, 0, 1, 1});
           defaults.SetVector("_Bounds", {0, 0, 1, 1});
         }},

    // For blits: a Gaussian blur, vertical in pass 0 and horizontal in pass 1, with taps "_BlurSize" pixels apart.
    {.name = "blur",
     .source = R"(
       uniform float _BlurSize;

       vec4 Pair(vec2 offset) { return texture(_MainTex, uv - offset) + texture(_MainTex, uv + offset); }
       vec4 Shade() {
         vec2 tap = (PASS == 0 ? vec2(0.0, 1.0) : vec2(1.0, 0.0)) * _BlurSize / vec2(textureSize(_MainTex, 0));
         return texture(_MainTex, uv) * 0.4026 + Pair(tap) * 0.2442 + Pair(2.0 * tap) * 0.0545;
       })",
     .setDefaults = [](ShaderProperties& defaults) { defaults.SetFloat("_BlurSize", 1); },
     .passCount = 2,
     .blends = false},
};

}  // namespace

const Shader& Shader::Named(std::string_view name) {
  const Shader* found = std::ranges::find(kBuiltInShaders, name, &Shader::name);
  if (found == std::end(kBuiltInShaders)) throw KeyError(Format("there is no shader \"{0}\"", name));
  return *found;
}

}  // namespace display
