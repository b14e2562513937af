// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/depth_sort.h"
#include "geometry/frame_layout.h"
#include "geometry/frame_order.h"
#include "geometry/projection.h"
#include "geometry/screen_pass.h"
#include "kit/bitmap.h"
#include "kit/view.h"
#include "loader/file.h"
#include "render/band_pool.h"
#include "render/edge_walk.h"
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
  // The same, drawing only the rows of one band.
  void RenderTriangle(TriangleQF* triangle, RowsQF rows);
  void RenderTriangleWire(TriangleQF* triangle, RowsQF rows);
  void RenderTrianglePoly(TriangleQF* triangle, RowsQF rows);
  void RenderTriangleText(TriangleQF* triangle, RowsQF rows);

  // The focal length of the projection of triangles and origins, in pixels:
  // geometry::kFocalLength (the viewer's) unless set; a view of another size
  // may keep the viewer's field of view on its shorter side with it. Values
  // are held within 1 to geometry::kMaxFocalLength.
  void SetFocalLength(int32_t focal);
  int32_t FocalLength() const { return focalLength; }

  // Threads that draw a frame, this one included: from 2 on, the drawing runs
  // in horizontal bands, one per thread, each band drawing every triangle in
  // list order on its own rows, so the surface holds the same bytes for any
  // count. The threads are started here, once; 1, the default, starts none
  // and stops any there are. A frame too small to gain from threads is drawn
  // on this one all the same.
  void SetThreads(int count);
  int Threads() const { return pool.Size(); }
  // The bands the last frame was drawn in: 1 when it was drawn on this
  // thread alone.
  int BandsDrawn() const { return lastBands; }

  // Draws with every stage's plain twin in place of its fast one: the
  // exchange sort, all four screen-edge passes on every polygon, the texture
  // span stepping pixel by pixel, one thread. The bytes are the same; tests
  // hold the twins to that, and benchmarks measure what the fast ones save.
  bool plain = false;

  // The stages of a frame, in the order they run, for a caller that times
  // them. The transform, the near clip and the projection run once for each
  // lattice.
  enum class Stage {
    kErase,
    kTransform,
    kNearClip,
    kProject,
    kScreenClip,
    kExtents,
    kOrder,
    kExchange,
    kDraw
  };
  static constexpr int kStageCount = 9;
  // Called as each stage ends, with stageContext; null, the default, calls
  // nothing. It only watches: the frame is the same with or without it.
  void (*stageClock)(void* context, Stage stage) = nullptr;
  void* stageContext = nullptr;

  // Asked between the stages of a frame whether to stop: when it answers
  // true the frame ends there, unfinished, and is never to be shown (a
  // program asked to quit). Null, the default, never stops. The stages
  // themselves know nothing of it.
  void SetStopCheck(bool (*asked)()) { stopCheck = asked; }

  SurfaceQF Surface() const { return SurfaceQF{bits, bytesPerRow, width, height}; }

  Coord width;   // index of the surface's last column
  Coord height;  // index of its last row
  BBitmap* bitmap;
  int32_t bytesPerRow;
  uint8_t* bits;

 private:
  // A triangle that draws something, with the rows its polygon spans.
  struct DrawItemQF {
    TriangleQF* triangle;
    Coord top;
    Coord bottom;
  };

  // How a fused frame (FusedFrame) ended.
  enum class Fused { kDrawn, kStopped, kNotFused };
  // The frame's stages fused, for a regular scene (geometry::FrameLayoutQF):
  // one walk over each lattice's triangles does the near clip, the
  // projection, the screen clip, the extents, the back-face test and the
  // covered rectangles; the order, the overlap pass and the draw then work
  // on walk numbers. kNotFused, having left nothing the stages in turn do
  // not redo, when the scene is not regular or its lists changed.
  Fused FusedFrame();
  // The stages in turn, the fast twin of each.
  void StagedFrame();
  // Whether a triangle draws anything: a polygon of three corners or more,
  // no back face, a mode of the three (and a texture it can be drawn with).
  static bool Draws(const TriangleQF& triangle);
  void ForgetCovered();

  // Gathers the triangles that draw, in list order, and picks the bands;
  // false, gathering nothing, when the frame is drawn without threads.
  bool GatherDrawList();
  void DrawBand(int band);
  static void DrawBandJob(void* renderer, int band);
  void StageDone(Stage stage) {
    if (stageClock != nullptr) stageClock(stageContext, stage);
  }
  bool StopAsked() const { return stopCheck != nullptr && stopCheck(); }
  // Draws the list from the screen pass's copy of it.
  void DrawOrdered();
  // The rasteriser the mode names, without the back-face test.
  void Rasterise(TriangleQF* triangle, RowsQF rows);

  geometry::FrameLayoutQF layout;
  geometry::FrameOrderQF frameOrder;
  std::vector<TriangleQF*> drawOrder;  // the triangles a fused frame draws, in order
  geometry::DepthSortQF depthSort;
  geometry::ScreenPassQF screenPass;
  bool (*stopCheck)() = nullptr;
  int32_t focalLength = geometry::kFocalLength;
  uint32_t visitMark = 0;  // the mark of the last pass that marked triangles
  BandPoolQF pool;
  std::vector<DrawItemQF> drawList;
  size_t drawCount = 0;
  int bandCount = 1;
  int lastBands = 1;
};

// The back-face value of a triangle's first three corners in camera space,
// S = -(p . (q x r)), formed in 64 bits; the triangle is drawn when S > 0.
int64_t BackfaceValue(const TriangleQF& triangle);
