#pragma once
// GLSL 3.30 sources of the window's three programs.
//  world:   meshes, lines, sprites and particle points; Lambert from one directional light plus ambient
//           (uLit), a texture with scale and offset, per-vertex colour, fog.
//  terrain: heights lit the same way, coloured by up to four splat layers tiled in world units, fog.
//  ui:      pixels from the bottom-left; a picture, or glyph coverage in the red channel (uGlyph).
namespace eng::shaders {

extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kTerrainVertex;
extern const char* const kTerrainFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace eng::shaders
