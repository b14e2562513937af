// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quillfen/error.h"
#include "quillfen/export.h"
#include "quillfen/image.h"
#include "quillfen/options.h"

namespace quillfen {

// How a model file is made a scene: the options of `qf import`.
struct ImportOptions {
  std::string up = "y";  // the model's up axis: x, y, z, -x, -y or -z (--up)
  bool flip = false;     // every face reversed (--flip)
  bool doubleSided = false;
  bool fixWinding = false;
  double scale = 1;  // size against the fit to the default view (--scale)
  // The direction toward the light, x right, y up, z to the viewer
  // (--light); all zero keeps the importer's own.
  std::array<double, 3> light = {0, 0, 0};
  double ambient = -1;       // share of a face's colour kept away from the light, 0..1; -1 the importer's
  bool lit = true;           // false: flat colours (--no-light)
  bool dither = true;        // false: --no-dither
  int textureSide = 0;       // side of every texel file; 0 chosen from the image (--texture-size)
  int64_t maxTriangles = 0;  // simplified to at most this many; 0 not (--max-triangles)
  int64_t maxBytes = int64_t{512} << 20;  // the largest model file read (--max-size)
};

class View;

// Where Scene::OpenDemo finds the demo's files when it is given no folder:
// $QUILLFEN_DATA_DIR when it holds them, else share/quillfen in the nearest
// folder above the library's own file that has them; "" when none does.
QUILLFEN_API std::string DemoFolder();

// A scene as it was read: its text, where its texel files are, the limits
// its loads keep to, what its load passed over, and the options it is shown
// with unless others are given. A scene is never changed: every view and
// every picture loads it afresh, so one scene serves any number of threads
// at once. Copies share it; each copy, and each view made of it, keeps it
// alive as long as it needs it. A scene moved from holds none: every
// method but assignment throws Error, and a view of it cannot be made.
class QUILLFEN_API Scene {
 public:
  // The scene file at path, read whole now (a change to it later is not
  // seen); its texel files are found beside it, as the programs find them,
  // when a view loads it. Placed as `qf render SCENE` places it. Throws
  // Error when it cannot be read to its end.
  static Scene Open(const std::string& path, const Limits& limits = {});
  // A scene file's text, its texel files found in texelFolder ("" for the
  // current directory) and its messages naming it `name`.
  static Scene FromText(std::string text, const std::string& texelFolder, const std::string& name = "scene",
                        const Limits& limits = {});
  // The demo as `qf render` shows it with no scene: its placement, "Tazu"
  // turning, over its background. folder: where its files are; ""
  // DemoFolder().
  static Scene OpenDemo(const std::string& folder = "");
  // A model file of any format the importer reads, made a scene as `qf
  // import` makes it (its texel files kept in a folder of its own while the
  // scene lives), placed as `qf render` places what qf import wrote.
  static Scene Import(const std::string& path, const ImportOptions& options = {}, const Limits& limits = {});

  ~Scene();
  Scene(const Scene&);
  Scene& operator=(const Scene&);
  Scene(Scene&&) noexcept;
  Scene& operator=(Scene&&) noexcept;

  // The name messages call it by: the path it was opened from.
  const std::string& Name() const;
  // What its load passed over, in the order `qf check` reports it.
  const std::vector<Warning>& Warnings() const;
  // The options it is shown with unless others are given.
  const Options& Defaults() const;

  // The picture after options.turns turns (and the redraw, when asked) of
  // a fresh view. Throws Error for options out of range or a background or
  // palette that cannot be read.
  Image Render(const Options& options, PixelFormat format = PixelFormat::kRgb) const;
  Image Render() const { return Render(Defaults()); }
  // The same into a caller's memory, which must have the picture's size
  // (or, for kIndexed, the surface's).
  void Render(const Options& options, const Pixels& target) const;

  // What the copies of a scene share: the library's own.
  struct Source;
  explicit Scene(std::shared_ptr<const Source> source);
  const std::shared_ptr<const Source>& Shared() const { return source_; }

 private:
  const Source& Live() const;  // the source; throws Error for a scene moved from
  std::shared_ptr<const Source> source_;
};

// A view of a scene, turned by its caller: the scene loaded and placed,
// its pose, and the picture the viewer's window would show after the same
// turns - the background with the lattices' rectangles copied to it. One
// thread at a time uses a view; views of one scene are independent. A view
// moved from throws Error from every method but assignment.
class QUILLFEN_API View {
 public:
  // A view with no turn run yet: the picture shows the background (or the
  // placed scene drawn twice, with options.redraw). Throws Error as
  // Scene::Render does.
  View(const Scene& scene, const Options& options);
  explicit View(const Scene& scene) : View(scene, scene.Defaults()) {}
  ~View();
  View(View&&) noexcept;
  View& operator=(View&&) noexcept;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // count turns: each turns the turning lattices by the spin, draws a frame
  // and copies the lattices' rectangles to the picture; after Rotate, Zoom
  // or Restart the first draws the view where it stands first (Redraw).
  void Turn(int count = 1);
  // The frame drawn twice without turning, the picture taking the second
  // whole: after Rotate, Zoom or Restart, the view drawn where it stands.
  void Redraw();
  // The viewer's controls, for the frames to come: the turning lattices
  // turned by degrees about x and y (the arrow keys, the drag), zoom steps
  // in (positive) or out, back to the start. Each places the scene again
  // where the view then stands: the turns count from there.
  void Rotate(int aboutX, int aboutY);
  void Zoom(int steps);
  void Restart();

  // Turns since the start or the view was last moved.
  int64_t Turns() const;
  // The picture's size; the surface is a pixel narrower and shorter.
  int32_t Width() const;
  int32_t Height() const;
  // The lattices that turn: none when Options::turn names no lattice.
  int TurningLattices() const;

  // The picture now (kRgb, kRgba) or the 8-bit surface of the last frame
  // (kIndexed), into the caller's memory or as an image of its own.
  void CopyTo(const Pixels& target) const;
  Image Picture(PixelFormat format = PixelFormat::kRgb) const;

 private:
  struct State;
  State& Live() const;  // the state; throws Error for a view moved from
  std::unique_ptr<State> state_;
};

}  // namespace quillfen
