// SPDX-License-Identifier: MIT
// qf thumbnail: a small picture of a scene for a file manager, which runs
// it on every scene it shows (data/quillfen.thumbnailer). The scene is
// fitted to a square, seen a little from above and from the side, over a
// transparent background. A file manager must not wait on a hostile or huge
// file: the scene is read within small limits, and a thumbnail not made in
// kSeconds is none.
#include <sys/resource.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/view_options.h"
#include "command.h"
#include "io/interrupt.h"
#include "io/output_file.h"
#include "loader/load_messages.h"
#include "model/clean.h"
#include "model/convert.h"
#include "platform/assimp/model_reader.h"
#include "platform/png/png_writer.h"
#include "scene_tools.h"
#include "view/bitmap_screen.h"
#include "view/scene_view.h"
#include "view/transparency.h"

namespace {

constexpr const char* kProgram = "qf thumbnail";
// The sizes file managers ask for run from 128 to 1024 pixels.
constexpr int kDefaultSize = 256;
constexpr int kLeastSize = 16;
constexpr int kMostSize = 2048;
// What a thumbnail may cost: time (kSeconds, below), address space, and
// what the scene may read and make.
constexpr rlim_t kAddressSpace = rlim_t{512} << 20;
constexpr int64_t kSceneBytes = int64_t{32} << 20;
constexpr int64_t kRecordBytes = int64_t{128} << 20;
constexpr int64_t kTexelBudget = int64_t{32} << 20;
// Seen from a little to the side and above: yaw, pitch, roll.
constexpr Coord kAngles[3] = {30, 340, 0};

// A build with a sanitizer maps terabytes of shadow memory: it cannot run
// under the bound on address space, and sets none. It also runs several
// times slower (its parse child too), so its time is widened as much; no
// such build is shipped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
constexpr bool kBoundAddressSpace = !kSanitized;
constexpr auto kSeconds = std::chrono::seconds(kSanitized ? 16 : 2);

struct ThumbnailOptions {
  std::string input;
  std::string output;
  int size = kDefaultSize;
};

// Asks the work in progress to stop when the time is up, as a quit signal
// would; ends with the run.
class DeadlineQF {
 public:
  explicit DeadlineQF(std::chrono::milliseconds after)
      : thread_([this, after] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, after, [this] { return finished_; })) {
            passed_ = true;
            io::RequestInterrupt();
          }
        }) {}
  ~DeadlineQF() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  DeadlineQF(const DeadlineQF&) = delete;
  DeadlineQF& operator=(const DeadlineQF&) = delete;
  bool Passed() const { return passed_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::atomic<bool> passed_{false};
  std::thread thread_;
};

int Fail(const std::string& file, const std::string& why) {
  std::cerr << kProgram << ": " << file << ": " << why << '\n';
  return 2;
}

// Whether the file is a model of a kind the importer reads, by its name:
// anything but a scene.
bool IsModel(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension.empty() || extension == ".qfa") return false;
  const std::string known = ModelExtensions() + ";";
  return known.find("*" + extension + ";") != std::string::npos;
}

// A model imported in memory, as qf import makes it but with its textures
// baked into its faces' colours, so that nothing is written: the scene's
// text, or false with *why.
bool ImportInMemory(const std::string& path, std::string* scene, std::vector<std::string>* inputs,
                    std::string* why) {
  ModelReadOptionsQF read;
  read.maxBytes = kSceneBytes;
  read.parseSeconds = static_cast<double>(kSeconds.count());
  model::Mesh mesh;
  ModelReadReportQF report;
  if (!ReadModel(path, read, &mesh, &report, why)) return false;
  *inputs = report.inputs;
  model::DropCounts drops = report.drops;
  model::JoinIdenticalVertices(mesh);
  model::CleanFaces(mesh, &drops);
  if (mesh.faces.empty()) {
    *why = "holds no faces to draw";
    return false;
  }
  model::ConvertOptions convert;
  convert.texelBudget = 0;
  model::Converted converted;
  if (!model::Convert(std::move(mesh), convert, &converted, why)) return false;
  *scene = std::move(converted.scene);
  return true;
}

int RunThumbnail(const ThumbnailOptions& options) {
  // The address space too has a bound, so that no file makes the machine
  // page for a picture.
  if (kBoundAddressSpace) {
    const rlimit space{kAddressSpace, kAddressSpace};
    static_cast<void>(setrlimit(RLIMIT_AS, &space));
  }
  const DeadlineQF deadline(std::chrono::duration_cast<std::chrono::milliseconds>(kSeconds));

  // The thumbnail may replace no file the run reads.
  const bool model = IsModel(options.input);
  io::RunFiles files;
  files.AddInput(options.input, model ? "the model" : "the scene file");
  files.AddOutput(options.output, "the thumbnail");
  const auto clash = [&files] {
    const std::string clash = files.Clash();
    if (!clash.empty()) std::cerr << kProgram << ": " << clash << '\n';
    return !clash.empty();
  };
  if (clash()) return 2;

  ViewSettingsQF settings;
  settings.scene = options.input;
  if (model) {
    auto scene = std::make_shared<std::string>();
    std::vector<std::string> inputs;
    std::string why;
    if (!ImportInMemory(options.input, scene.get(), &inputs, &why)) {
      if (deadline.Passed() || io::InterruptRequested())
        return Fail(options.input,
                    "its thumbnail takes longer than " + std::to_string(kSeconds.count()) + " s");
      // qf import's hint names an option a thumbnail does not take.
      if (const size_t hint = why.find(" (--max-size raises the limit)"); hint != std::string::npos)
        why.erase(hint, std::string(" (--max-size raises the limit)").size());
      return Fail(options.input, why);
    }
    settings.sceneText = std::move(scene);
    for (const std::string& input : inputs) files.AddInput(input, "a file the model names");
    if (clash()) return 2;
  }
  settings.width = settings.height = options.size;
  settings.fit = true;
  settings.chooseTurning = true;
  settings.spin[0] = settings.spin[1] = settings.spin[2] = 0;
  for (int i = 0; i < 3; ++i) settings.startAngles[i] = kAngles[i];
  settings.limits.sceneBytes = kSceneBytes;
  settings.limits.recordBytes = kRecordBytes;
  settings.limits.texelBudget = kTexelBudget;
  std::unique_ptr<SceneViewQF> view;
  try {
    // Texel files that cannot be read leave the thumbnail without them,
    // said to no one: a file manager shows no messages.
    view = std::make_unique<SceneViewQF>(settings, nullptr, nullptr);
  } catch (const std::bad_alloc&) {
    return Fail(options.input, "out of memory for its thumbnail");
  }
  if (deadline.Passed())
    return Fail(options.input, "its thumbnail takes longer than " + std::to_string(kSeconds.count()) + " s");
  if (!view->LoadFailure().empty()) return Fail(options.input, view->LoadFailure());
  if (view->Triangles() == 0) return Fail(options.input, "holds no triangles to draw");
  for (const TexelFileQF& texels : view->TexelFiles())
    files.AddInput(texels.path, "a texel file of the scene");
  if (clash()) return 2;
  BitmapScreenQF screen(settings.width, settings.height);
  screen.Paint(view->Composer().Background());
  // Two frames at rest: the second knows where the first drew.
  for (int turn = 0; turn < 2; ++turn) view->Turn(ViewRequestsQF(), &screen.View());
  if (deadline.Passed() || io::InterruptRequested())
    return Fail(options.input, "its thumbnail takes longer than " + std::to_string(kSeconds.count()) + " s");
  std::vector<uint8_t> background;
  BackgroundPixels(*view, &background);
  std::string error;
  if (!WritePng(screen.Pixels(), background.data(), options.output.c_str(), &error))
    return Fail(options.output, "cannot write the thumbnail: " + error);
  return 0;
}

}  // namespace

void AddThumbnailCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  auto options = std::make_shared<ThumbnailOptions>();
  CLI::App* app = qf.add_subcommand("thumbnail", "Draw a small picture of a scene, for a file manager");
  app->add_option("input", options->input, "The scene file, or a model file of a kind qf import reads")
      ->required();
  app->add_option("-o,--output", options->output, "The PNG to write")->required();
  app->add_option("-s,--size", options->size,
                  "The thumbnail's width and height in pixels (default " + std::to_string(kDefaultSize) + ")")
      ->check(WholeNumber(kLeastSize, kMostSize));
  app->footer(
      "The scene is fitted to a square, seen from a little to the side and above, over a transparent\n"
      "background, and written as PNG. A model is imported in memory as qf import would, its textures\n"
      "baked into its faces' colours. A file manager runs it for every file it shows, so it keeps to\n"
      "small bounds: a scene or model file of at most 32 MiB, its records within 128 MiB, its texels\n"
      "within 32 MiB, 512 MiB of address space and 2 seconds; past any of them there is no thumbnail,\n"
      "and the exit status is 2.");
  commands.push_back({app, [options] { return RunThumbnail(*options); }});
}
