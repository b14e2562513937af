// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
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
  int32_t FocalLength() const { return focalLength_; }

  // Threads that make a frame, this one included, at most; 0 takes one for
  // each core. The threads are started here, once; 1, the default, starts
  // none and stops any there are. Each stage of a frame then uses as many
  // of them as pay (PlanFrame): a frame too small to gain from threads is
  // made on this one alone. The bytes are the same for any count: the
  // per-triangle stages are cut by walk number, the sort is stable, the
  // overlap pass is cut where no exchange can cross, and the draw runs in
  // horizontal bands, each drawing every triangle of its rows in list order.
  void SetThreads(int count);
  // What SetThreads is best given for a scene of so many triangles on a
  // surface of so many pixels, where the caller leaves it to the rule: 0
  // (one a core) where a frame can pay for threads - its walk splits, or its
  // draw may fill bands - and 1 where no frame can, so that a small scene
  // keeps no idle threads.
  static int ThreadsWorthStarting(int64_t triangles, int64_t pixels);
  int Threads() const { return pool_.Size(); }
  // The bands the last frame was drawn in: 1 when it was drawn on this
  // thread alone.
  int BandsDrawn() const { return lastBands_; }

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
  void SetStopCheck(bool (*asked)()) { stopCheck_ = asked; }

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
  // How many threads the stages of a frame of n triangles use, and whether
  // to wake them at its start. See PlanFrame.
  struct Plan {
    int threads;
    bool rouse;
  };
  Plan PlanFrame(size_t n) const;
  // The parts a stage of n items is cut into: one for each perPart items,
  // at least one, at most the threads there are.
  int Parts(size_t n, size_t perPart) const;
  static size_t WalkPerPart();
  static size_t VertexPerPart();
  bool MorphAndPlace(const geometry::FrameLayoutQF::LatticeSpan& span);
  static size_t OrderPerPart();
  // f(part) for part 0 to parts - 1, on the pool's threads.
  template <class F>
  void Parallel(int parts, F&& f) {
    using Body = std::remove_reference_t<F>;
    pool_.Run(
        parts, [](void* body, int part) { (*static_cast<Body*>(body))(part); }, &f);
  }
  bool WalkTriangles(const geometry::FrameLayoutQF::LatticeSpan& span, uint32_t begin, uint32_t end,
                     MeshQF::CoveredQF* covered);
  // Draws the fused frame's list, in bands when they pay.
  void DrawListed();
  // What drawing a triangle of a mode in a box costs, in nanoseconds as
  // reckoned on one thread, and the bands a draw of that much work is cut
  // into. See PlanFrame.
  static int64_t DrawCost(int32_t mode, const geometry::BoxQF& box);
  int DrawBands(int64_t work) const;
  // The work a band is worth at least, and a triangle before its rows and
  // pixels.
  static int64_t BandWork();
  static int64_t TriangleWork();

  // Whether a triangle draws anything: a polygon of three corners or more,
  // no back face, a mode of the three (and a texture it can be drawn with).
  static bool Draws(const TriangleQF& triangle);
  void ForgetCovered();

  // Gathers the triangles that draw, in list order, and picks the bands;
  // false, gathering nothing, when the frame is drawn without threads.
  bool GatherDrawList(Entry<TriangleQF>* from);
  static geometry::BoxQF BoxOf(const TriangleQF& triangle);
  static int64_t DrawCostOf(const TriangleQF& triangle);
  void DrawBand(int band);
  static void DrawBandJob(void* renderer, int band);
  void StageDone(Stage stage) {
    if (stageClock != nullptr) stageClock(stageContext, stage);
  }
  bool StopAsked() const { return stopCheck_ != nullptr && stopCheck_(); }
  // Draws the list from the screen pass's copy of it.
  void DrawOrdered();
  // The rasteriser the mode names, without the back-face test.
  void Rasterise(TriangleQF* triangle, RowsQF rows);

  geometry::FrameLayoutQF layout_;
  geometry::FrameOrderQF frameOrder_;
  // The triangles a fused frame draws, in order, with their boxes: the
  // lists of the write-back's parts, part p's drawCounts[p] of them from
  // drawStarts[p] on.
  std::vector<TriangleQF*> drawOrder_;
  std::vector<geometry::BoxQF> drawBoxes_;
  std::array<size_t, geometry::FrameOrderQF::kMaxParts> drawStarts_{};
  std::array<size_t, geometry::FrameOrderQF::kMaxParts> drawCounts_{};
  std::vector<uint8_t> drawFlags_;
  int drawParts_ = 0;
  std::vector<int64_t> rowWork_;  // the draw's work by row, as differences
  std::array<int32_t, geometry::FrameOrderQF::kMaxParts + 1> bandStarts_{};
  std::vector<MeshQF::CoveredQF> coveredParts_;  // the walk's parts' rectangles, part by part
  geometry::DepthSortQF depthSort_;
  geometry::ScreenPassQF screenPass_;
  bool (*stopCheck_)() = nullptr;
  int32_t focalLength_ = geometry::kFocalLength;
  uint32_t visitMark_ = 0;  // the mark of the last pass that marked triangles
  BandPoolQF pool_;
  std::vector<DrawItemQF> drawList_;
  size_t drawCount_ = 0;
  int bandCount_ = 1;
  int lastBands_ = 1;
};

// The back-face value of a triangle's first three corners in camera space,
// S = -(p . (q x r)), formed in 64 bits; the triangle is drawn when S > 0.
int64_t BackfaceValue(const TriangleQF& triangle);
