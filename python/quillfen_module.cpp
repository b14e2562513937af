// SPDX-License-Identifier: MIT
// The Python module over the library: scenes opened, imported or given as
// text, pictures as NumPy arrays over the library's own images (no copy),
// views turned by their caller, and the library's errors as quillfen.Error.
// The interpreter's lock is let go while a scene loads and renders, so
// threads render at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "quillfen/quillfen.h"

namespace py = pybind11;

namespace {

using quillfen::Image;
using quillfen::Options;
using quillfen::PixelFormat;

py::handle gError;  // quillfen.Error, alive as long as the module

// A picture as an array over the image's own memory: height x width x
// channels (height x width for a surface), kept alive by the array.
py::array ArrayOf(Image image) {
  auto* owned = new Image(std::move(image));
  py::capsule free(owned, [](void* image) { delete static_cast<Image*>(image); });
  const int channels = quillfen::BytesPerPixel(owned->Format());
  std::vector<py::ssize_t> shape{owned->Height(), owned->Width()};
  std::vector<py::ssize_t> strides{owned->Stride(), channels};
  if (owned->Format() != PixelFormat::kIndexed) {
    shape.push_back(channels);
    strides.push_back(1);
  }
  return py::array(py::dtype::of<uint8_t>(), shape, strides, owned->Data(), free);
}

std::array<int, 3> Triple(const py::handle& value, const char* name) {
  const auto values = value.cast<std::vector<int>>();
  if (values.size() != 3)
    throw py::value_error(std::string(name) + ": three whole numbers, not " + std::to_string(values.size()));
  return {values[0], values[1], values[2]};
}

// 0xRRGGBB, "#rrggbb" or (r, g, b).
uint32_t ColorOf(const py::handle& value, const char* name) {
  if (py::isinstance<py::str>(value)) {
    std::string text = value.cast<std::string>();
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
      return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    throw py::value_error(std::string(name) + ": \"" + value.cast<std::string>() + "\" is not #rrggbb");
  }
  if (py::isinstance<py::int_>(value)) return value.cast<uint32_t>();
  const auto rgb = value.cast<std::vector<int>>();
  if (rgb.size() != 3 || rgb[0] < 0 || rgb[0] > 255 || rgb[1] < 0 || rgb[1] > 255 || rgb[2] < 0 ||
      rgb[2] > 255)
    throw py::value_error(std::string(name) + ": a colour is 0xRRGGBB, \"#rrggbb\" or (r, g, b) of 0..255");
  return static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
}

quillfen::Placement PlacementOf(const std::string& name) {
  if (name == "fitted") return quillfen::Placement::kFitted;
  if (name == "start-up") return quillfen::Placement::kStartUp;
  if (name == "demo") return quillfen::Placement::kDemo;
  throw py::value_error("placement: \"" + name + "\" is not \"fitted\", \"start-up\" or \"demo\"");
}

std::string PathOf(const py::handle& value) {
  return py::str(py::module_::import("os").attr("fspath")(value)).cast<std::string>();
}

// The options with the keywords given laid over them; a keyword that is
// none of them is a TypeError, as Python's own.
Options WithKeywords(Options options, const py::kwargs& given, const char* function) {
  for (const auto& [key, value] : given) {
    const std::string name = key.cast<std::string>();
    if (name == "placement") {
      options.placement = PlacementOf(value.cast<std::string>());
    } else if (name == "turn") {
      options.turn = value.is_none() ? "" : value.cast<std::string>();
    } else if (name == "spin") {
      options.spin = Triple(value, "spin");
    } else if (name == "size") {
      const auto size = value.cast<std::vector<int32_t>>();
      if (size.size() != 2) throw py::value_error("size: (width, height)");
      options.width = size[0];
      options.height = size[1];
    } else if (name == "view") {
      options.view = Triple(value, "view");
    } else if (name == "zoom") {
      options.zoom = value.cast<double>();
    } else if (name == "turns") {
      options.turns = value.cast<int>();
    } else if (name == "redraw") {
      options.redraw = value.cast<bool>();
    } else if (name == "palette") {
      options.palette.clear();
      options.paletteColors.clear();
      if (value.is_none()) continue;
      if (py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__")) {
        options.palette = PathOf(value);
      } else {
        for (const py::handle color : value) options.paletteColors.push_back(ColorOf(color, "palette"));
      }
    } else if (name == "background") {
      options.background = value.is_none() ? "" : PathOf(value);
    } else if (name == "background_color") {
      options.backgroundColor = ColorOf(value, "background_color");
    } else if (name == "transparent") {
      options.transparent = value.cast<bool>();
    } else if (name == "threads") {
      options.threads = value.cast<int>();
    } else {
      throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" + name + "'");
    }
  }
  return options;
}

PixelFormat PictureFormat(const Options& options) {
  return options.transparent ? PixelFormat::kRgba : PixelFormat::kRgb;
}

// A view, used by one thread at a time however many hold it.
class PyView {
 public:
  PyView(const quillfen::Scene& scene, const Options& options)
      : options_(options), view_(Make(scene, options)) {}

  void Turn(int count) {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> lock(mutex_);
    view_.Turn(count);
  }
  void Redraw() {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> lock(mutex_);
    view_.Redraw();
  }
  void Rotate(int x, int y) {
    const std::lock_guard<std::mutex> lock(mutex_);
    view_.Rotate(x, y);
  }
  void Zoom(int steps) {
    const std::lock_guard<std::mutex> lock(mutex_);
    view_.Zoom(steps);
  }
  void Restart() {
    const std::lock_guard<std::mutex> lock(mutex_);
    view_.Restart();
  }
  int64_t Turns() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return view_.Turns();
  }
  py::tuple Size() const { return py::make_tuple(view_.Width(), view_.Height()); }
  int Turning() const { return view_.TurningLattices(); }
  py::array Picture(PixelFormat format) {
    Image image;
    {
      const py::gil_scoped_release unlocked;
      const std::lock_guard<std::mutex> lock(mutex_);
      image = view_.Picture(format);
    }
    return ArrayOf(std::move(image));
  }
  const Options& Given() const { return options_; }

 private:
  static quillfen::View Make(const quillfen::Scene& scene, const Options& options) {
    const py::gil_scoped_release unlocked;
    return quillfen::View(scene, options);
  }

  Options options_;
  quillfen::View view_;
  std::mutex mutex_;
};

// A scene with the options it is shown with unless a call says otherwise.
struct PyScene {
  quillfen::Scene scene;
  Options defaults;

  py::array Render(const py::kwargs& given) const {
    const Options options = WithKeywords(defaults, given, "render");
    Image image;
    {
      const py::gil_scoped_release unlocked;
      image = scene.Render(options, PictureFormat(options));
    }
    return ArrayOf(std::move(image));
  }
};

// scene.frames(n): the picture after the turns, then one a turn.
class PyFrames {
 public:
  PyFrames(const PyScene& scene, int count, const Options& options)
      : view_(std::make_unique<PyView>(scene.scene, options)), left_(count) {}
  py::array Next() {
    if (left_ <= 0) throw py::stop_iteration();
    --left_;
    if (first_) {
      first_ = false;
      view_->Turn(view_->Given().turns);  // after the placed scene's redraw, when asked
    } else {
      view_->Turn(1);
    }
    return view_->Picture(PictureFormat(view_->Given()));
  }
  int Left() const { return left_; }

 private:
  std::unique_ptr<PyView> view_;
  int left_;
  bool first_ = true;
};

template <typename Open>
PyScene Opened(const py::kwargs& given, const char* function, Open open) {
  quillfen::Scene scene = [&] {
    const py::gil_scoped_release unlocked;
    return open();
  }();
  Options defaults = WithKeywords(scene.Defaults(), given, function);
  return {std::move(scene), std::move(defaults)};
}

// The keywords of import_model that are the importer's, taken out of
// the rest (the options it is shown with).
quillfen::ImportOptions ImportKeywords(py::kwargs& given) {
  quillfen::ImportOptions options;
  const auto take = [&given](const char* name) -> py::object {
    if (!given.contains(name)) return py::none();
    py::object value = given[name];
    PyDict_DelItemString(given.ptr(), name);
    return value;
  };
  if (auto v = take("up"); !v.is_none()) options.up = v.cast<std::string>();
  if (auto v = take("flip"); !v.is_none()) options.flip = v.cast<bool>();
  if (auto v = take("double_sided"); !v.is_none()) options.doubleSided = v.cast<bool>();
  if (auto v = take("fix_winding"); !v.is_none()) options.fixWinding = v.cast<bool>();
  if (auto v = take("scale"); !v.is_none()) options.scale = v.cast<double>();
  if (auto v = take("light"); !v.is_none()) {
    const auto light = v.cast<std::vector<double>>();
    if (light.size() != 3) throw py::value_error("light: three numbers X, Y, Z");
    options.light = {light[0], light[1], light[2]};
  }
  if (auto v = take("ambient"); !v.is_none()) options.ambient = v.cast<double>();
  if (auto v = take("lit"); !v.is_none()) options.lit = v.cast<bool>();
  if (auto v = take("dither"); !v.is_none()) options.dither = v.cast<bool>();
  if (auto v = take("texture_size"); !v.is_none()) options.textureSide = v.cast<int>();
  if (auto v = take("max_triangles"); !v.is_none()) options.maxTriangles = v.cast<int64_t>();
  if (auto v = take("max_size"); !v.is_none()) options.maxBytes = v.cast<int64_t>();
  return options;
}

}  // namespace

PYBIND11_MODULE(_quillfen, m) {
  m.doc() = "QuillFen's software-rendered frames as NumPy arrays (the quillfen package's extension).";
  gError = py::exception<quillfen::Error>(m, "Error").release();
  gError.attr("__doc__") =
      "Why a scene could not be opened or shown, in the programs' words: str(error) is \"FILE: MESSAGE\"; "
      "error.file and error.message are its parts.";
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const quillfen::Error& e) {
      py::object error = gError(e.what());
      error.attr("file") = e.File();
      error.attr("message") = e.Message();
      PyErr_SetObject(gError.ptr(), error.ptr());
    }
  });

  m.attr("__version__") = quillfen::version();
  m.def(
      "demo_folder", [] { return quillfen::DemoFolder(); },
      "Where demo() finds the demo's files: $QUILLFEN_DATA_DIR, else share/quillfen above the module; \"\" "
      "when "
      "nowhere.");
  m.def(
      "palette_names", [] { return quillfen::PaletteNames(); },
      "The palettes kept by name, as \"name, name, ...\".");

  py::class_<quillfen::Warning>(m, "Warning", "What loading a scene passed over, as `qf check` reports it.")
      .def_readonly("file", &quillfen::Warning::file)
      .def_readonly("line", &quillfen::Warning::line)
      .def_readonly("text", &quillfen::Warning::text)
      .def("__str__",
           [](const quillfen::Warning& w) {
             return w.file + ":" + std::to_string(w.line) + ": warning: " + w.text;
           })
      .def("__repr__", [](const quillfen::Warning& w) {
        return "Warning(file=" + py::repr(py::str(w.file)).cast<std::string>() +
               ", line=" + std::to_string(w.line) +
               ", text=" + py::repr(py::str(w.text)).cast<std::string>() + ")";
      });

  py::class_<PyView>(m, "View", "A view of a scene, turned by its caller (Scene.view).")
      .def("turn", &PyView::Turn, py::arg("count") = 1,
           "count turns: the turning lattices turn by the spin, a frame is drawn and copied to the picture.")
      .def("redraw", &PyView::Redraw, "The frame drawn twice without turning.")
      .def("rotate", &PyView::Rotate, py::arg("about_x"), py::arg("about_y"),
           "The turning lattices turned by degrees about x and y, for the frames to come.")
      .def("zoom", &PyView::Zoom, py::arg("steps"),
           "Zoom steps in (positive) or out, for the frames to come.")
      .def("restart", &PyView::Restart, "Back to the start.")
      .def_property_readonly("turns", &PyView::Turns, "Turns since the start or the last restart.")
      .def_property_readonly("size", &PyView::Size, "The picture's (width, height).")
      .def_property_readonly("turning", &PyView::Turning, "How many lattices turn.")
      .def(
          "picture",
          [](PyView& v, bool alpha) { return v.Picture(alpha ? PixelFormat::kRgba : PixelFormat::kRgb); },
          py::arg("alpha") = false,
          "The picture now: uint8 height x width x 3, or x 4 with alpha (0 where a transparent background "
          "shows).")
      .def(
          "surface", [](PyView& v) { return v.Picture(PixelFormat::kIndexed); },
          "The 8-bit surface of the last frame, uint8 (height - 1) x (width - 1): indices of the colour map, "
          "255 "
          "transparent.");

  py::class_<PyFrames>(m, "Frames", "The frames of Scene.frames, one a turn.")
      .def("__iter__", [](PyFrames& f) -> PyFrames& { return f; })
      .def("__next__", &PyFrames::Next)
      .def("__len__", &PyFrames::Left);

  py::class_<PyScene>(m, "Scene",
                      "A scene as it was read; never changed, so any number of threads may use it.")
      .def_property_readonly(
          "name", [](const PyScene& s) { return s.scene.Name(); }, "The name messages call it by.")
      .def_property_readonly(
          "warnings", [](const PyScene& s) { return s.scene.Warnings(); },
          "What its load passed over, as `qf check` reports it: Warning(file, line, text).")
      .def("render", &PyScene::Render,
           "The picture `qf render --png` takes with the same options: uint8 height x width x 3 (x 4 with "
           "transparent=True).")
      .def(
          "frames",
          [](const PyScene& s, int count, const py::kwargs& given) {
            if (count < 0) throw py::value_error("frames: a count of at least 0");
            return PyFrames(s, count, WithKeywords(s.defaults, given, "frames"));
          },
          py::arg("count"), "An iterator of count pictures: after the turns, then one a turn.")
      .def(
          "view",
          [](const PyScene& s, const py::kwargs& given) {
            return std::make_unique<PyView>(s.scene, WithKeywords(s.defaults, given, "view"));
          },
          "A view of the scene with no turn run yet.");

  m.def(
      "open",
      [](const py::object& path, const py::kwargs& given) {
        const std::string file = PathOf(path);
        return Opened(given, "open", [&] { return quillfen::Scene::Open(file); });
      },
      py::arg("path"), "The scene file at path, placed as `qf render SCENE` places it.");
  m.def(
      "from_text",
      [](const std::string& text, const py::object& folder, const std::string& name,
         const py::kwargs& given) {
        const std::string texels = folder.is_none() ? "" : PathOf(folder);
        return Opened(given, "from_text", [&] { return quillfen::Scene::FromText(text, texels, name); });
      },
      py::arg("text"), py::arg("folder") = py::none(), py::arg("name") = "scene",
      "A scene file's text, its texel files found in folder.");
  m.def(
      "demo",
      [](const py::object& folder, const py::kwargs& given) {
        const std::string from = folder.is_none() ? "" : PathOf(folder);
        return Opened(given, "demo", [&] { return quillfen::Scene::OpenDemo(from); });
      },
      py::arg("folder") = py::none(), "The demo, as `qf render` shows it with no scene.");
  m.def(
      "import_model",
      [](const py::object& path, py::kwargs given) {
        const std::string file = PathOf(path);
        const quillfen::ImportOptions options = ImportKeywords(given);
        return Opened(given, "import_model", [&] { return quillfen::Scene::Import(file, options); });
      },
      py::arg("path"), "A model file made a scene as `qf import` makes it.");
  m.def(
      "save_png",
      [](const py::array_t<uint8_t, py::array::c_style | py::array::forcecast>& picture,
         const py::object& path) {
        if (picture.ndim() != 3 || (picture.shape(2) != 3 && picture.shape(2) != 4))
          throw py::value_error("save_png: a picture is height x width x 3 or x 4");
        const PixelFormat format = picture.shape(2) == 4 ? PixelFormat::kRgba : PixelFormat::kRgb;
        Image image(static_cast<int32_t>(picture.shape(1)), static_cast<int32_t>(picture.shape(0)), format);
        std::memcpy(image.Data(), picture.data(), image.Size());
        const std::string file = PathOf(path);
        const py::gil_scoped_release unlocked;
        image.SavePng(file);
      },
      py::arg("picture"), py::arg("path"), "The picture as PNG, the bytes `qf render --png` writes for it.");
}
