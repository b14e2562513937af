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
#include <chrono>
#include <climits>
#include <cstdint>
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

py::handle gError;          // quillfen.Error, alive as long as the module
unsigned long gMainThread;  // the interpreter's main thread, where signals are handled

// How often a turning main thread takes the lock to run the handlers of
// signals come meanwhile (Ctrl-C): soon enough for a person, seldom enough
// not to wait on other threads' Python for the lock at every turn.
constexpr auto kSignalPoll = std::chrono::milliseconds(20);

// count turns of the view, the lock let go while they run. In the main
// thread the signals' handlers run between turns, as the interpreter's
// own loop runs them: a KeyboardInterrupt they raise ends the turns.
void TurnHeedingSignals(quillfen::View& view, int count) {
  const bool heed = PyThread_get_thread_ident() == gMainThread;
  const py::gil_scoped_release unlocked;
  auto next = std::chrono::steady_clock::now() + kSignalPoll;
  for (int i = 0; i < count; ++i) {
    view.Turn(1);
    if (heed && std::chrono::steady_clock::now() >= next) {
      const py::gil_scoped_acquire locked;
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      next = std::chrono::steady_clock::now() + kSignalPoll;
    }
  }
}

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

// Text the library gives (messages, names, paths) as Python takes a file
// name: UTF-8, any other byte kept as a lone surrogate, so that a message
// never fails to decode and a path given back reaches the same file.
py::str Text(const std::string& bytes) {
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<py::ssize_t>(bytes.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

std::string TypeName(const py::handle& value) {
  return Py_TYPE(value.ptr())->tp_name;
}

[[noreturn]] void WrongType(const std::string& name, const std::string& takes, const py::handle& value) {
  throw py::type_error(name + ": " + takes + ", not " + TypeName(value));
}

// A whole number (an int, or anything that stands for one as an index) in
// low..high, the C++ type's range: the library says what its own range is.
int64_t WholeOf(const py::handle& value, const std::string& name, const std::string& takes,
                int64_t low = INT32_MIN, int64_t high = INT32_MAX) {
  if (PyFloat_Check(value.ptr()) || PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    WrongType(name, takes, value);
  const auto whole = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  if (!whole) throw py::error_already_set();
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
  if (overflow != 0 || number < low || number > high)
    throw py::value_error(name + ": " + py::str(py::handle(whole)).cast<std::string>() +
                          " is out of range, " + std::to_string(low) + " to " + std::to_string(high));
  return number;
}

// A number: a float, an int or anything that converts to a float (NumPy's
// float32), but not a bool or a text.
double NumberOf(const py::handle& value, const std::string& name) {
  const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
  const bool converts = number != nullptr && number->nb_float != nullptr;
  if (PyBool_Check(value.ptr()) || (!converts && !PyIndex_Check(value.ptr())))
    WrongType(name, "a number", value);
  const double taken = PyFloat_AsDouble(value.ptr());
  if (taken == -1 && PyErr_Occurred()) throw py::error_already_set();
  return taken;
}

bool FlagOf(const py::handle& value, const std::string& name) {
  if (!PyBool_Check(value.ptr()) && TypeName(value) != "numpy.bool_") WrongType(name, "True or False", value);
  return PyObject_IsTrue(value.ptr()) == 1;
}

std::string StringOf(const py::handle& value, const std::string& name, const std::string& takes) {
  if (!PyUnicode_Check(value.ptr())) WrongType(name, takes, value);
  PyObject* bytes = PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
}

// count values of a sequence (a text is none), each taken by `take`.
template <typename Take>
auto SequenceOf(const py::handle& value, const std::string& name, const std::string& takes, size_t count,
                Take take) {
  if (!PySequence_Check(value.ptr()) || PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()))
    WrongType(name, takes, value);
  const auto items = py::reinterpret_borrow<py::sequence>(value);
  if (items.size() != count)
    throw py::value_error(name + ": " + takes + ", not " + std::to_string(items.size()) + " values");
  std::vector<decltype(take(items[0]))> values;
  for (const py::handle item : items) values.push_back(take(item));
  return values;
}

std::array<int, 3> DegreesOf(const py::handle& value, const char* name) {
  const std::string takes = "three whole degrees";
  const auto values = SequenceOf(
      value, name, takes, 3, [&](const py::handle& v) { return static_cast<int>(WholeOf(v, name, takes)); });
  return {values[0], values[1], values[2]};
}

// 0xRRGGBB, "#rrggbb", a colour's name or (r, g, b).
uint32_t ColorOf(const py::handle& value, const std::string& name) {
  const std::string takes = "a colour, 0xRRGGBB, \"#rrggbb\", a colour's name or (r, g, b) of 0..255";
  if (PyUnicode_Check(value.ptr())) {
    const std::string text = StringOf(value, name, takes);
    try {
      return quillfen::ParseColor(text);
    } catch (const quillfen::Error&) {
      throw py::value_error(name + ": \"" + text + "\" is not #rrggbb or a colour's name (" +
                            quillfen::ColorNames() + ")");
    }
  }
  if (PyIndex_Check(value.ptr()) && !PyBool_Check(value.ptr()))
    return static_cast<uint32_t>(WholeOf(value, name, takes, 0, 0xffffff));
  const auto rgb = SequenceOf(value, name, takes, 3, [&](const py::handle& v) {
    return static_cast<uint32_t>(WholeOf(v, name, takes, 0, 255));
  });
  return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

quillfen::Placement PlacementOf(const py::handle& value) {
  const std::string name = StringOf(value, "placement", "\"fitted\", \"start-up\" or \"demo\"");
  if (name == "fitted") return quillfen::Placement::kFitted;
  if (name == "start-up") return quillfen::Placement::kStartUp;
  if (name == "demo") return quillfen::Placement::kDemo;
  throw py::value_error("placement: \"" + name + "\" is not \"fitted\", \"start-up\" or \"demo\"");
}

// A path as the file system takes it: os.fsencode's bytes of a str (lone
// surrogates back to the bytes they stand for), bytes or os.PathLike.
std::string PathOf(const py::handle& value, const std::string& name) {
  if (!PyUnicode_Check(value.ptr()) && !PyBytes_Check(value.ptr()) && !py::hasattr(value, "__fspath__"))
    WrongType(name, "a path (str, bytes or os.PathLike)", value);
  return py::module_::import("os").attr("fsencode")(value).cast<std::string>();
}

// The options with the keywords given laid over them; a keyword that is
// none of them is a TypeError, as Python's own, and so is a value of a
// type the keyword does not take.
Options WithKeywords(Options options, const py::kwargs& given, const char* function) {
  for (const auto& [key, value] : given) {
    const std::string name = key.cast<std::string>();
    if (name == "placement") {
      options.placement = PlacementOf(value);
    } else if (name == "turn") {
      options.turn = value.is_none() ? "" : StringOf(value, name, "a lattice's name or None");
    } else if (name == "spin") {
      options.spin = DegreesOf(value, "spin");
    } else if (name == "size") {
      const std::string takes = "(width, height) of whole numbers";
      const auto size = SequenceOf(value, name, takes, 2, [&](const py::handle& v) {
        return static_cast<int32_t>(WholeOf(v, name, takes));
      });
      options.width = size[0];
      options.height = size[1];
    } else if (name == "view") {
      options.view = DegreesOf(value, "view");
    } else if (name == "zoom") {
      options.zoom = NumberOf(value, name);
    } else if (name == "turns") {
      options.turns = static_cast<int>(WholeOf(value, name, "a whole number of turns"));
    } else if (name == "redraw") {
      options.redraw = FlagOf(value, name);
    } else if (name == "palette") {
      options.palette.clear();
      options.paletteColors.clear();
      if (value.is_none()) continue;
      if (PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) || py::hasattr(value, "__fspath__")) {
        options.palette = PathOf(value, name);
      } else if (py::isinstance<py::iterable>(value)) {
        for (const py::handle color : value) options.paletteColors.push_back(ColorOf(color, "palette"));
      } else {
        WrongType(name, "a palette's name, a path, colours or None", value);
      }
    } else if (name == "background") {
      options.background = value.is_none() ? "" : PathOf(value, name);
    } else if (name == "background_color") {
      options.backgroundColor = ColorOf(value, name);
    } else if (name == "transparent") {
      options.transparent = FlagOf(value, name);
    } else if (name == "threads") {
      options.threads =
          static_cast<int>(WholeOf(value, name, "a whole number of threads (0: as the rule says)"));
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
    const std::unique_lock<std::mutex> lock = Locked();
    TurnHeedingSignals(view_, count);
  }
  void Redraw() {
    const py::gil_scoped_release unlocked;
    const std::lock_guard<std::mutex> lock(mutex_);
    view_.Redraw();
  }
  void Rotate(int x, int y) {
    const std::unique_lock<std::mutex> lock = Locked();
    view_.Rotate(x, y);
  }
  void Zoom(int steps) {
    const std::unique_lock<std::mutex> lock = Locked();
    view_.Zoom(steps);
  }
  void Restart() {
    const std::unique_lock<std::mutex> lock = Locked();
    view_.Restart();
  }
  int64_t Turns() {
    const std::unique_lock<std::mutex> lock = Locked();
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
  // The view's own lock, waited for without the interpreter's: a thread
  // that holds it may want the interpreter's lock to run a signal handler.
  std::unique_lock<std::mutex> Locked() {
    const py::gil_scoped_release unlocked;
    return std::unique_lock<std::mutex>(mutex_);
  }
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

  // As Scene::Render makes it: a fresh view after the turns.
  py::array Render(const py::kwargs& given) const {
    const Options options = WithKeywords(defaults, given, "render");
    PyView view(scene, options);
    view.Turn(options.turns);
    return view.Picture(PictureFormat(options));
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
  if (auto v = take("up"); !v.is_none()) options.up = StringOf(v, "up", "the up axis, x, y, z, -x, -y or -z");
  if (auto v = take("flip"); !v.is_none()) options.flip = FlagOf(v, "flip");
  if (auto v = take("double_sided"); !v.is_none()) options.doubleSided = FlagOf(v, "double_sided");
  if (auto v = take("fix_winding"); !v.is_none()) options.fixWinding = FlagOf(v, "fix_winding");
  if (auto v = take("scale"); !v.is_none()) options.scale = NumberOf(v, "scale");
  if (auto v = take("light"); !v.is_none()) {
    const auto light = SequenceOf(v, "light", "three numbers X, Y, Z", 3,
                                  [](const py::handle& n) { return NumberOf(n, "light"); });
    options.light = {light[0], light[1], light[2]};
  }
  if (auto v = take("ambient"); !v.is_none()) options.ambient = NumberOf(v, "ambient");
  if (auto v = take("lit"); !v.is_none()) options.lit = FlagOf(v, "lit");
  // Floyd-Steinberg or none: qf import's ordered dither is its own.
  if (auto v = take("dither"); !v.is_none()) options.dither = FlagOf(v, "dither");
  if (auto v = take("texture_size"); !v.is_none())
    options.textureSide = static_cast<int>(WholeOf(v, "texture_size", "a whole number of texels"));
  if (auto v = take("max_triangles"); !v.is_none())
    options.maxTriangles = WholeOf(v, "max_triangles", "a whole number of triangles", 0, INT64_MAX);
  if (auto v = take("max_size"); !v.is_none())
    options.maxBytes = WholeOf(v, "max_size", "a whole number of bytes", 0, INT64_MAX);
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
      // what() ends at a NUL that a message quoting a file's bytes may hold.
      py::object error = gError(Text(e.File().empty() ? e.Message() : e.File() + ": " + e.Message()));
      error.attr("file") = Text(e.File());
      error.attr("message") = Text(e.Message());
      PyErr_SetObject(gError.ptr(), error.ptr());
    }
  });

  gMainThread = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
  m.attr("__version__") = quillfen::version();
  m.def(
      "demo_folder", [] { return Text(quillfen::DemoFolder()); },
      "Where demo() finds the demo's files: $QUILLFEN_DATA_DIR, else share/quillfen above the module; \"\" "
      "when "
      "nowhere.");
  m.def(
      "color_names", [] { return quillfen::ColorNames(); },
      "The colours background_color takes by name, as \"name, name, ...\".");
  m.def(
      "palette_names", [] { return quillfen::PaletteNames(); },
      "The palettes kept by name, as \"name, name, ...\".");

  py::class_<quillfen::Warning>(m, "Warning", "What loading a scene passed over, as `qf check` reports it.")
      .def_property_readonly("file", [](const quillfen::Warning& w) { return Text(w.file); })
      .def_readonly("line", &quillfen::Warning::line)
      .def_property_readonly("text", [](const quillfen::Warning& w) { return Text(w.text); })
      .def("__str__",
           [](const quillfen::Warning& w) {
             return Text(w.file + ":" + std::to_string(w.line) + ": warning: " + w.text);
           })
      .def("__repr__", [](const quillfen::Warning& w) {
        return py::str("Warning(file={!r}, line={}, text={!r})").format(Text(w.file), w.line, Text(w.text));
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
          "name", [](const PyScene& s) { return Text(s.scene.Name()); }, "The name messages call it by.")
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
        const std::string file = PathOf(path, "path");
        return Opened(given, "open", [&] { return quillfen::Scene::Open(file); });
      },
      py::arg("path"), "The scene file at path, placed as `qf render SCENE` places it.");
  m.def(
      "from_text",
      [](const std::string& text, const py::object& folder, const std::string& name,
         const py::kwargs& given) {
        const std::string texels = folder.is_none() ? "" : PathOf(folder, "folder");
        return Opened(given, "from_text", [&] { return quillfen::Scene::FromText(text, texels, name); });
      },
      py::arg("text"), py::arg("folder") = py::none(), py::arg("name") = "scene",
      "A scene file's text, its texel files found in folder.");
  m.def(
      "demo",
      [](const py::object& folder, const py::kwargs& given) {
        const std::string from = folder.is_none() ? "" : PathOf(folder, "folder");
        return Opened(given, "demo", [&] { return quillfen::Scene::OpenDemo(from); });
      },
      py::arg("folder") = py::none(), "The demo, as `qf render` shows it with no scene.");
  m.def(
      "import_model",
      [](const py::object& path, py::kwargs given) {
        const std::string file = PathOf(path, "path");
        const quillfen::ImportOptions options = ImportKeywords(given);
        return Opened(given, "import_model", [&] { return quillfen::Scene::Import(file, options); });
      },
      py::arg("path"), "A model file made a scene as `qf import` makes it.");
  m.def(
      "save_png",
      [](const py::array& given, const py::object& path) {
        // Another type's values would be converted into other colours.
        if (!given.dtype().is(py::dtype::of<uint8_t>()))
          throw py::value_error("save_png: a picture is uint8, not " +
                                py::str(given.dtype()).cast<std::string>());
        if (given.ndim() != 3 || (given.shape(2) != 3 && given.shape(2) != 4))
          throw py::value_error("save_png: a picture is height x width x 3 or x 4");
        const auto picture = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(given);
        if (!picture) throw py::error_already_set();
        const PixelFormat format = picture.shape(2) == 4 ? PixelFormat::kRgba : PixelFormat::kRgb;
        Image image(static_cast<int32_t>(picture.shape(1)), static_cast<int32_t>(picture.shape(0)), format);
        std::memcpy(image.Data(), picture.data(), image.Size());
        const std::string file = PathOf(path, "path");
        const py::gil_scoped_release unlocked;
        image.SavePng(file);
      },
      py::arg("picture"), py::arg("path"), "The picture as PNG, the bytes `qf render --png` writes for it.");
}
