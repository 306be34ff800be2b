// Screen-space 2D drawing helpers. Positions and sizes are normalised: (0, 0) is the top-left
// and (1, 1) the bottom-right corner of the game's screen. The builders turn them into
// pre-transformed Vertex2D pixels in caller-supplied arrays and return how many vertices they
// wrote; drawing is the Graphics object's job (DrawVertex2D and its indexed forms).
//
// Main thread only: the process-wide values and the scratch arrays are unguarded.
#pragma once

#include <cstdint>

#include "core/math_vector.h"
#include "graphics/graphics.h"

class Surface;

namespace math {
class SplineCache2D;
}

namespace gfx {

// D3D9 sampled texels half a pixel off their centres; GL rasterises on pixel centres already,
// so the shift the axis-aligned builders subtract is zero here. Kept as a named step so that
// the arithmetic reads the same as everywhere else in the 2D layer.
inline constexpr float kHalfPixelShift = 0.0f;

inline constexpr uint32_t kScratchVertexCount = 20000;
inline constexpr uint32_t kScratchIndexCount = 120000;

// ---- Process-wide values of the 2D layer ----

// Stores the game's virtual screen size and derives 1/W, 1/H, H/W and W/H; returns the width.
// The angle helpers of the math library follow the same size.
uint32_t SetScreenSize(uint32_t width, uint32_t height);
void SetWindowSize(uint32_t width, uint32_t height);
void SetGlobalScale(float scale);
// Whole-pixel shift of the game's screen inside the window, added to every vertex.
void SetPixelOffsets(int32_t x, int32_t y);
void GetPixelOffsets(int32_t& x, int32_t& y);
// Makes BuildQuad and BuildQuadGradient round their edges to whole pixels.
void SetSnapToPixels(bool on);
bool GetSnapToPixels();

uint32_t GetScreenWidth();
uint32_t GetScreenHeight();
float GetInvScreenWidth();
float GetInvScreenHeight();
float GetHeightOverWidth();
float GetWidthOverHeight();
uint32_t GetWindowWidth();
uint32_t GetWindowHeight();
float GetGlobalScale();

// Tests only: screen 0 x 0, window 0 x 0, scale 1, no offsets, no snapping.
void ResetForTests();

// Shared scratch arrays (kScratchVertexCount vertices, kScratchIndexCount indices). Users fill
// them, draw and keep nothing in them across another user's call.
Vertex2D* GetScratchVertices();
uint16_t* GetScratchIndices();

// ---- Builders (each writes into out and returns the vertex count) ----

// Axis-aligned quad: two triangles; uv0 belongs to the top-left corner, uv1 to the bottom-right.
int BuildQuad(const math::Vec2& position, const math::Vec2& size, const math::Vec2& uv0, const math::Vec2& uv1,
              num::ColorARGB colour, Vertex2D* out);
// Colours: top-left, top-right, bottom-right, bottom-left.
int BuildQuadGradient(const math::Vec2& position, const math::Vec2& size, const math::Vec2& uv0,
                      const math::Vec2& uv1, num::ColorARGB topLeft, num::ColorARGB topRight,
                      num::ColorARGB bottomRight, num::ColorARGB bottomLeft, Vertex2D* out);
// Corners c0..c3 (top-left, bottom-left, top-right, bottom-right) packed as (c0, c1) and
// (c2, c3). uvs: four pairs in corner order, or null for the unit square; colours: four, or
// null for white.
int BuildQuadCorners(const math::Vec4& c01, const math::Vec4& c23, const math::Vec2* uvs,
                     const num::ColorARGB* colours, Vertex2D* out);
// The image turned by mode x 90 degrees (1 a quarter clockwise, 3 counter-clockwise) inside
// the quad at position with the unturned size; other modes act as 0.
int BuildQuadOriented(int mode, const math::Vec2& position, const math::Vec2& size, const math::Vec2& uv0,
                      const math::Vec2& uv1, num::ColorARGB colour, Vertex2D* out);
// Positive degrees turn the quad counter-clockwise on the screen; the size keeps its pixel
// proportions.
int BuildRotatedQuad(const math::Vec2& centre, const math::Vec2& size, float degrees, const math::Vec2& uv0,
                     const math::Vec2& uv1, num::ColorARGB colour, Vertex2D* out);
// The whole window, whatever the pixel offsets and the global scale.
int BuildWindowQuad(const math::Vec2& uv0, const math::Vec2& uv1, num::ColorARGB colour, Vertex2D* out);
// A band from one point to another; thickness in screen-width units on both axes.
int BuildLineQuad(const math::Vec2& from, const math::Vec2& to, float thickness, num::ColorARGB colour,
                  const math::Vec2& uv0, const math::Vec2& uv1, Vertex2D* out);
// The texture's middle row stretched across the thickness.
int BuildLineQuadDefault(const math::Vec2& from, const math::Vec2& to, float thickness, num::ColorARGB colour,
                         Vertex2D* out);
// 16 triangles (48 vertices); radius in screen-width units on both axes.
int BuildDisc(const math::Vec2& centre, float radius, num::ColorARGB centreColour, num::ColorARGB rimColour,
              const math::Vec2& uvMin, const math::Vec2& uvMax, Vertex2D* out);
// Filled sector of 20 triangles (60 vertices); 0 degrees up, growing clockwise; radius in
// screen-height units. uvExtent: {u extent along the rim, v of the centre}.
int BuildArc(const math::Vec2& centre, float radius, float startDegrees, float endDegrees, num::ColorARGB colour,
             const float uvExtent[2], Vertex2D* out);
// Clock wipe of the ellipse inscribed in the rectangle of the given size around the centre,
// as a fan of indexed triangles. A sweep is drawn in 10-degree steps and never takes more
// than a full turn, so it writes at most kRadialFillMaxVertices vertices and
// kRadialFillMaxIndices indices.
inline constexpr int kRadialFillMaxSteps = 36;
inline constexpr int kRadialFillMaxVertices = kRadialFillMaxSteps + 2;
inline constexpr int kRadialFillMaxIndices = kRadialFillMaxSteps * 3;
void BuildRadialFill(const math::Vec2& centre, const math::Vec2& size, float imageDegrees, float startDegrees,
                     float endDegrees, num::ColorARGB colour, const math::Vec2& uvExtent, Vertex2D* outVertices,
                     uint16_t* outIndices, int& vertexCount, int& indexCount);
// A textured band of the surface's image width along the cached spline, zoomed about origin.
// Writes whole steps of six vertices while they fit in budget; firstPoint/lastPoint below 0
// mean the spline's ends. endV (optional) receives the running v, so a caller can continue the
// texture's phase.
int BuildSplineStrip(const math::Vec2& origin, float zoom, const math::SplineCache2D* spline, float startV,
                     Surface* surface, Vertex2D* out, int budget, int firstPoint, int lastPoint,
                     float* endV = nullptr);

// ---- Helpers ----

// Turns v by radians, keeping the turn undistorted on a non-square screen.
void RotateAspect(math::Vec2& v, float radians);
// Rounds a normalised position to the nearest whole pixel.
void SnapToPixel(math::Vec2& v);
// Fits content of aspect sourceWidth:sourceHeight, shown at full frame height, into the frame
// horizontally. False (nothing changed) when both outs are null, a size is 0, the sizes are
// equal or the aspects differ by no more than the tolerance.
bool AspectFit(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t frameWidth, uint32_t frameHeight,
               float* position, float* size, float tolerance);
// AspectFit on the x components; both are written back only on success.
bool AspectFitQuad(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t frameWidth, uint32_t frameHeight,
                   math::Vec2& position, math::Vec2& size, float tolerance);
// Copies tightly packed rows into a buffer whose rows are destPitch bytes apart. False (nothing
// copied) when the pitch is smaller than a row.
bool CopyRows(uint8_t* dest, const uint8_t* source, uint32_t widthPixels, uint32_t rows, uint32_t destPitch,
              uint32_t bytesPerPixel);

} // namespace gfx
