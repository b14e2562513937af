#pragma once

#include <cstdint>

#include "kit/bitmap.h"
#include "kit/view.h"
#include "loader/file.h"
#include "render/surface.h"

// The software renderer. One object is at once the scene registry, the scene
// loader and a view. It owns no pixels: it draws into the 8-bit indexed
// bitmap its creator hands it.
class RenderQF : public FileQF, public BView {
 public:
  RenderQF(BRect frame, const char* name, BBitmap* target);
  ~RenderQF() override;

  // One frame: erase, transform, place in camera space, clip and project
  // lattice by lattice; then clip to the screen, order and draw the whole
  // scene.
  void Render();

  void Draw(BRect updateRect) override;
  void MessageReceived(BMessage* message) override;

  void Erase();
  void Unimatrix(LatticeQF* lattice);
  void DrawTriangles();

  void ZClip(LatticeQF* lattice);
  void Project(LatticeQF* lattice);
  void XYClip();
  void Extents();
  void ZSort();
  void Painters();

  // Back-face test, then the rasteriser the triangle's render mode names.
  void RenderTriangle(TriangleQF* triangle);
  void RenderTriangleWire(TriangleQF* triangle);
  void RenderTrianglePoly(TriangleQF* triangle);
  void RenderTriangleText(TriangleQF* triangle);

  SurfaceQF Surface() const { return SurfaceQF{bits, bytesPerRow, width, height}; }

  Coord width;   // index of the surface's last column
  Coord height;  // index of its last row
  BBitmap* bitmap;
  int32_t bytesPerRow;
  uint8_t* bits;
};

// The back-face value of a triangle's first three corners in camera space,
// S = -(p . (q x r)), formed in 64 bits; the triangle is drawn when S > 0.
int64_t BackfaceValue(const TriangleQF& triangle);
