// SPDX-License-Identifier: MIT
// qf import and qf texture given hostile models: nested past any stack,
// archives and chunks that inflate to gigabytes, FIFOs and files out of
// reach named by the model, readers that are quadratic in what a file can
// repeat cheaply, outputs that would replace inputs, names that break the
// scene. Each row runs qf in a child process in a folder of its own, under
// a watchdog and a limit of address space, and expects the exact message,
// the exit status, an end within its time, a peak of memory within its
// bound, and every file but its outputs unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <thread>

#include "hostile_models.h"
#include "support/sanitized.h"

namespace {

namespace fs = std::filesystem;

// Past this the watchdog kills the child: far past every row's own bound.
constexpr double kWatchdogSeconds = 120;

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kGiB = int64_t{1} << 30;

struct Row {
  const char* name;
  std::function<void(const fs::path&)> make;  // the row's files, in its folder
  std::vector<std::string> arguments;         // after qf
  int status;                                 // 128 + N: ended by signal N
  // What qf writes to stderr, exactly; with a leading '~' a regular
  // expression that must match all of it.
  std::string err;
  double seconds;                         // the most it may take
  int64_t memory;                         // the child's address space, and the most it may keep resident
  std::vector<std::string> outputs = {};  // files it may write, every other one left as it was
  std::vector<std::pair<double, int>> signals = {};  // sent after so many seconds
  // stderr a terminal: a progress line is expected within a second, and err
  // is what follows it.
  bool terminal = false;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ChildRun {
  int status = -1;
  std::string err;
  double seconds = 0;
  int64_t resident = 0;       // peak, in bytes
  double firstProgress = -1;  // seconds to the first progress line, -1 for none
};

// Runs qf in folder under the row's limit and signals; kills it at the
// watchdog's time.
ChildRun RunChild(const fs::path& folder, const Row& row) {
  const fs::path errPath = folder / ".err";
  int terminal = -1;
  std::string slave;
  if (row.terminal) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return {};
    slave = ptsname(terminal);
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open("/dev/null", O_WRONLY), 1);
    dup2(row.terminal ? open(slave.c_str(), O_RDWR)
                      : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
         2);
    if (row.memory > 0 && !kSanitized) {
      const rlimit limit{static_cast<rlim_t>(row.memory), static_cast<rlim_t>(row.memory)};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(QF_BINARY)};
    for (const std::string& a : row.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QF_BINARY, argv.data());
    _exit(127);
  }
  ChildRun run;
  if (terminal >= 0) fcntl(terminal, F_SETFL, O_NONBLOCK);
  size_t nextSignal = 0;
  int status = 0;
  rusage usage{};
  for (;;) {
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (wait4(child, &status, WNOHANG, &usage) == child) break;
    if (nextSignal < row.signals.size() && took >= row.signals[nextSignal].first)
      kill(child, row.signals[nextSignal++].second);
    if (took > kWatchdogSeconds) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
    if (terminal >= 0) {
      char buffer[4096];
      for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) {
        run.err.append(buffer, static_cast<size_t>(n));
        if (run.firstProgress < 0 && run.err.find(": reading: ") != std::string::npos)
          run.firstProgress = took;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.resident = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (terminal >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
      run.err.append(buffer, static_cast<size_t>(n));
    close(terminal);
  } else {
    run.err = Read(errPath);
    fs::remove(errPath);
  }
  return run;
}

// Every regular file under folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder).string()] = Read(entry.path());
  }
  return files;
}

void Fifo(const fs::path& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
const std::string kTexturedTriangle = kTriangle + "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";

// A folder beside the rows' own: what a model must not reach.
constexpr const char* kOutside = "../outside";

const Row kRows[] = {
    // The deep: nesting refused before the parse, node chains held by the
    // parse's own stack.
    {"ColladaNestedPastTheLimit",
     [](const fs::path& f) { hostile::Write(f / "deep.dae", hostile::DeepCollada(100000)); },
     {"import", "deep.dae"},
     2,
     "qf import: deep.dae: its XML nests deeper than 100000 levels at line 1, more than the importer reads\n",
     2,
     512 * kMiB},
    {"Collada10000NodesDeepIsRead",
     [](const fs::path& f) { hostile::Write(f / "deep.dae", hostile::DeepCollada(10000)); },
     {"import", "deep.dae"},
     2,
     "qf import: deep.dae: nothing to draw: no faces (dropped 8 primitives: 8 faces of no area)\n",
     5,
     1 * kGiB},
    {"GltfArraysNestedAMillionDeep",
     [](const fs::path& f) { hostile::Write(f / "arrays.gltf", hostile::DeepJson(1000000)); },
     {"import", "arrays.gltf"},
     2,
     "qf import: arrays.gltf: its JSON nests deeper than 100000 levels at line 1, more than the importer "
     "reads\n",
     2,
     512 * kMiB},
    {"GltfNodeChain100000Deep",
     [](const fs::path& f) { hostile::Write(f / "chain.gltf", hostile::NodeChain(100000)); },
     {"import", "chain.gltf"},
     2,
     "qf import: chain.gltf: nothing to draw: no faces\n",
     10,
     2 * kGiB},
    {"GltfNodeChainPastTheStack",
     [](const fs::path& f) { hostile::Write(f / "chain.gltf", hostile::NodeChain(1000000)); },
     {"import", "chain.gltf"},
     2,
     "qf import: chain.gltf: cannot be read: it nests deeper than the reader's stack of 256 MiB holds\n",
     30,
     3 * kGiB},
    // The bombs: declared sizes held to the file and to --max-size.
    {"ThreeMfEntryOf3GiB",
     [](const fs::path& f) {
       hostile::Write(f / "bomb.3mf", hostile::ZipBomb("3D/3dmodel.model", 3 * kGiB));
     },
     {"import", "bomb.3mf"},
     2,
     "qf import: bomb.3mf: its zip archive's entries inflate to more than 512 MiB, the limit of what one "
     "import "
     "reads (--max-size raises it)\n",
     2,
     512 * kMiB},
    {"ZaeEntryPastMaxSize",
     [](const fs::path& f) { hostile::Write(f / "bomb.zae", hostile::ZipBomb("model.dae", 64 * kMiB)); },
     {"import", "bomb.zae", "--max-size", "16MiB"},
     2,
     "qf import: bomb.zae: its zip archive's entries inflate to more than 16 MiB, the limit of what one "
     "import "
     "reads (--max-size raises it)\n",
     2,
     512 * kMiB},
    {"GlbChunkOf4GiB",
     [](const fs::path& f) { hostile::Write(f / "huge.glb", hostile::Glb(0xfffffff0u)); },
     {"import", "huge.glb"},
     2,
     "qf import: huge.glb: its binary glTF chunk 1 declares 4294967280 bytes, more than the 36 bytes left in "
     "the "
     "file\n",
     2,
     512 * kMiB},
    {"GlbHonestIsRead",
     [](const fs::path& f) { hostile::Write(f / "ok.glb", hostile::Glb(36)); },
     {"import", "ok.glb", "-q"},
     0,
     "",
     5,
     1 * kGiB,
     {"ok.qfa"}},
    {"OnePictureIn40Spellings",
     [](const fs::path& f) {
       fs::create_directories(f / "sub");
       hostile::Write(f / "big.png", hostile::GreyPng(8192));
       std::vector<std::string> names;
       for (int i = 0; i < 20; ++i) names.push_back("." + std::string(i + 1, '/') + "big.png");
       for (int i = 0; i < 20; ++i) names.push_back("sub/.." + std::string(i + 1, '/') + "big.png");
       hostile::Write(f / "m.mtl", hostile::Mtl(names));
       hostile::Write(f / "m.obj", hostile::TexturedObj("m.mtl", 40));
     },
     {"import", "m.obj", "-q"},
     0,
     "",
     30,
     2 * kGiB,
     {"m.qfa", "m-1.raw"}},
    // The quadratic: names the library looks up one by one.
    {"AMillionOneTriangleObjects",
     [](const fs::path& f) { hostile::Write(f / "objects.obj", hostile::ObjObjects(1000000)); },
     {"import", "objects.obj"},
     2,
     "qf import: objects.obj: its 1000000 object and group names are set aside, as the library reads more "
     "than "
     "4096 of them in quadratic time; every face is kept\n"
     "qf import: objects.obj: nothing to draw: every face collapses to a point or a line at this scale\n",
     20,
     2 * kGiB},
    {"AMillionObjectsShowProgressAtOnce",
     [](const fs::path& f) { hostile::Write(f / "objects.obj", hostile::ObjObjects(1000000)); },
     {"import", "objects.obj"},
     2,
     "qf import: objects.obj: its 1000000 object and group names are set aside, as the library reads more "
     "than 4096 of them in quadratic time; every face is kept\n"
     "qf import: objects.obj: nothing to draw: every face collapses to a point or a line at this scale\n",
     20,
     2 * kGiB,
     {},
     {},
     true},
    {"TenThousandMaterials",
     [](const fs::path& f) { hostile::Write(f / "materials.obj", hostile::ObjMaterials(10000)); },
     {"import", "materials.obj"},
     2,
     "qf import: materials.obj: it uses 10000 materials, more than the 4096 the importer reads (the "
     "library's "
     "reader takes time and memory for each against all the others)\n",
     2,
     512 * kMiB},
    // The signals: the first asks the parse to stop, a second ends the
    // program, whatever it is doing.
    {"SigtermStopsTheParse",
     [](const fs::path& f) { hostile::Write(f / "objects.obj", hostile::ObjObjects(1000000)); },
     {"import", "objects.obj"},
     2,
     "~(qf import: objects.obj: its 1000000 object .*\n)?qf import: objects.obj: interrupted\n",
     3,
     2 * kGiB,
     {},
     {{0.5, SIGTERM}}},
    {"SigintStopsTheParse",
     [](const fs::path& f) { hostile::Write(f / "objects.obj", hostile::ObjObjects(1000000)); },
     {"import", "objects.obj"},
     2,
     "~(qf import: objects.obj: its 1000000 object .*\n)?qf import: objects.obj: interrupted\n",
     3,
     2 * kGiB,
     {},
     {{0.5, SIGINT}}},
    {"SecondSigtermEndsIt",
     [](const fs::path& f) { hostile::Write(f / "objects.obj", hostile::ObjObjects(1000000)); },
     {"import", "objects.obj"},
     -1,  // 2 when the first stopped it in time, 143 when the second did
     "~(qf import: objects.obj: .*\n)*",
     3,
     2 * kGiB,
     {},
     {{0.5, SIGTERM}, {0.51, SIGTERM}}},
    // The FIFOs: never opened, never waited for.
    {"ObjMaterialLibraryIsAFifo",
     [](const fs::path& f) {
       Fifo(f / "fifo.mtl");
       hostile::Write(f / "m.obj", "mtllib fifo.mtl\n" + kTriangle + "f 1 2 3\n");
     },
     {"import", "m.obj", "-q"},
     0,
     "qf import: m.obj: fifo.mtl not read: is a FIFO, not a regular file\n",
     2,
     512 * kMiB,
     {"m.qfa"}},
    {"GltfBufferIsAFifo",
     [](const fs::path& f) {
       Fifo(f / "fifo.bin");
       hostile::Write(f / "m.gltf",
                      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{"
                      "\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
                      "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\","
                      "\"max\":[1,1,0],\"min\":[0,0,0]}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
                      "\"buffers\":[{\"byteLength\":36,\"uri\":\"fifo.bin\"}]}");
     },
     {"import", "m.gltf"},
     2,
     "qf import: m.gltf: cannot be read: fifo.bin, which it names, is not read: is a FIFO, not a regular "
     "file; "
     "the library says: GLTF: could not open referenced file \"fifo.bin\"\n",
     2,
     512 * kMiB},
    {"TextureIsAFifo",
     [](const fs::path& f) {
       Fifo(f / "fifo.png");
       hostile::Write(f / "m.mtl", hostile::Mtl({"fifo.png"}));
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTexturedTriangle);
     },
     {"import", "m.obj", "-q"},
     0,
     "qf import: m.obj: texture fifo.png left out: fifo.png: is a FIFO, not a regular file\n",
     2,
     512 * kMiB,
     {"m.qfa"}},
    {"TextureIsALoopOfLinks",
     [](const fs::path& f) {
       fs::create_symlink("b.png", f / "a.png");
       fs::create_symlink("a.png", f / "b.png");
       hostile::Write(f / "m.mtl", hostile::Mtl({"a.png"}));
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTexturedTriangle);
     },
     {"import", "m.obj", "-q"},
     0,
     "qf import: m.obj: texture a.png left out: a.png: Too many levels of symbolic links\n",
     2,
     512 * kMiB,
     {"m.qfa"}},
    // The reach: the model's folder and below, and --texture-root's.
    {"TextureByAbsolutePathOutside",
     [](const fs::path& f) {
       fs::create_directories(f / kOutside);
       hostile::Write(f / kOutside / "t.png", hostile::GreyPng(4));
       hostile::Write(f / "m.mtl", hostile::Mtl({fs::weakly_canonical(f / kOutside / "t.png").string()}));
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTexturedTriangle);
     },
     {"import", "m.obj", "-q"},
     0,
     "~qf import: m.obj: texture /.*/outside/t.png left out: /.*/outside/t.png: outside the model's folder, "
     "which is all it may read \\(--texture-root DIR lets it read DIR too\\)\n",
     2,
     512 * kMiB,
     {"m.qfa"}},
    {"TextureUpTheTreeOutside",
     [](const fs::path& f) {
       fs::create_directories(f / kOutside);
       hostile::Write(f / kOutside / "t.png", hostile::GreyPng(4));
       hostile::Write(f / "m.mtl", hostile::Mtl({"../outside/t.png"}));
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTexturedTriangle);
     },
     {"import", "m.obj", "-q"},
     0,
     "qf import: m.obj: texture ../outside/t.png left out: ../outside/t.png: outside the model's folder, "
     "which is "
     "all it may read (--texture-root DIR lets it read DIR too)\n",
     2,
     512 * kMiB,
     {"m.qfa"}},
    {"TextureUpTheTreeWithTextureRoot",
     [](const fs::path& f) {
       fs::create_directories(f / kOutside);
       hostile::Write(f / kOutside / "t.png", hostile::GreyPng(4));
       hostile::Write(f / "m.mtl", hostile::Mtl({"../outside/t.png"}));
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTexturedTriangle);
     },
     {"import", "m.obj", "-q", "--texture-root", kOutside},
     0,
     "",
     2,
     512 * kMiB,
     {"m.qfa", "m-1.raw"}},
    {"TextureThroughALinkOutside",
     [](const fs::path& f) {
       fs::create_directories(f / kOutside);
       hostile::Write(f / kOutside / "t.png", hostile::GreyPng(4));
       fs::create_symlink(fs::weakly_canonical(f / kOutside / "t.png"), f / "link.png");
       hostile::Write(f / "m.mtl", hostile::Mtl({"link.png"}));
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTexturedTriangle);
     },
     {"import", "m.obj", "-q"},
     0,
     "qf import: m.obj: texture link.png left out: link.png: outside the model's folder, which is all it may "
     "read (--texture-root DIR lets it read DIR too)\n",
     2,
     512 * kMiB,
     {"m.qfa"}},
    {"MaterialLibraryOutside",
     [](const fs::path& f) {
       fs::create_directories(f / kOutside);
       hostile::Write(f / kOutside / "secret.mtl", "newmtl m0\nKd 1 0 0\n");
       hostile::Write(f / "m.obj", "mtllib ../outside/secret.mtl\nusemtl m0\n" + kTriangle + "f 1 2 3\n");
     },
     {"import", "m.obj", "-q"},
     0,
     "qf import: m.obj: ../outside/secret.mtl not read: outside the model's folder, which is all it may read "
     "(--texture-root DIR lets it read DIR too)\n",
     2,
     512 * kMiB,
     {"m.qfa"}},
    // Outputs that would replace what the import read.
    {"ForceNeverReplacesTheMaterialLibrary",
     [](const fs::path& f) {
       hostile::Write(f / "m.mtl", "newmtl m0\nKd 1 0 0\n");
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTriangle + "f 1 2 3\n");
     },
     {"import", "m.obj", "-o", "m.mtl", "--force"},
     2,
     "qf import: m.mtl: the scene would replace a file it names, an input of this run; nothing is written\n",
     2,
     512 * kMiB},
    {"ForceNeverReplacesATexture",
     [](const fs::path& f) {
       hostile::Write(f / "s-1.raw", hostile::GreyPng(4));
       hostile::Write(f / "m.mtl", hostile::Mtl({"s-1.raw"}));
       hostile::Write(f / "m.obj", "mtllib m.mtl\nusemtl m0\n" + kTexturedTriangle);
     },
     {"import", "m.obj", "-o", "s.qfa", "--force"},
     2,
     "qf import: s-1.raw: a texel file would replace a file it names, an input of this run; nothing is "
     "written\n",
     2,
     512 * kMiB},
    // Names the scene cannot carry.
    {"OutputNameWithALineFeed",
     [](const fs::path& f) { hostile::Write(f / "m.obj", kTriangle + "f 1 2 3\n"); },
     {"import", "m.obj", "-o", "a\nb.qfa"},
     2,
     "qf import: -o a\\x0ab.qfa: the name holds a line break or another control character, which the scene's "
     "\"Prefix:\" lines naming its texel files cannot carry\n",
     2,
     512 * kMiB},
    {"OutputToStandardOutput",
     [](const fs::path& f) { hostile::Write(f / "m.obj", kTriangle + "f 1 2 3\n"); },
     {"import", "m.obj", "-o", "-"},
     2,
     "qf import: -o -: the scene must go to a file, not to standard output: it names texel files beside it\n",
     2,
     512 * kMiB},
    {"TextureOfAnImagePastTheLimit",
     [](const fs::path& f) { hostile::Write(f / "big.png", hostile::GreyPng(8192)); },
     {"texture", "big.png", "-o", "big.raw"},
     2,
     "qf texture: big.png: 8192 x 8192 pixels, more than a texel file holds by default (16777216 texels, "
     "4096 a "
     "side): --size WIDTHxHEIGHT makes a smaller one\n",
     10,
     2 * kGiB},
    // What the library could not read, said as what is known.
    {"Truncated3ds",
     [](const fs::path& f) {
       hostile::Write(f / "cut.3ds", std::string("\x4d\x4d\xff\xff\x00\x00\x02\x00", 8));
     },
     {"import", "cut.3ds"},
     2,
     "~qf import: cut.3ds: cannot be read as a .3ds model: it is truncated or malformed \\(all 8 bytes "
     "read\\); "
     "the library says: .*\n",
     2,
     512 * kMiB},
    // What the library itself crashes on ends its own process, not qf.
    {"ColladaThatCrashesTheLibrary",
     [](const fs::path& f) { hostile::Write(f / "crash.dae", hostile::ShortArrayCollada()); },
     {"import", "crash.dae"},
     2,
     "qf import: crash.dae: cannot be read: the model library crashed on it (SIGSEGV: Segmentation fault): "
     "it is "
     "malformed in a way the library does not check\n",
     5,
     512 * kMiB},
    {"PlyThatLoopsTheLibrary",
     [](const fs::path& f) {
       hostile::Write(f / "loop.ply",
                      "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_headerx\n1\n");
     },
     {"import", "loop.ply"},
     2,
     "qf import: loop.ply: its PLY header has no end_header line\n",
     2,
     512 * kMiB},
    {"LightBeforeTheModel",
     [](const fs::path& f) { hostile::Write(f / "m.obj", kTriangle + "f 1 2 3\n"); },
     {"import", "--light", "1,2,3", "m.obj", "-q"},
     0,
     "",
     2,
     512 * kMiB,
     {"m.qfa"}},
};

class HostileImport : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("qf_hostile_import_" + std::to_string(getpid()));
    fs::remove_all(base_);
    folder_ = base_ / "model";
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path base_, folder_;
};

TEST_P(HostileImport, EndsWithinItsBoundsAndTheExactMessage) {
  const Row& row = GetParam();
  row.make(folder_);
  const auto before = Contents(base_);
  const ChildRun run = RunChild(folder_, row);
  const double slowdown = kSanitized ? kSanitizedSlowdown : 1;
  EXPECT_LT(run.seconds, row.seconds * slowdown) << row.name;
  if (!kSanitized) {
    EXPECT_LT(run.resident, row.memory) << row.name;
  }
  if (row.status >= 0) {
    EXPECT_EQ(run.status, row.status) << run.err;
  } else {
    EXPECT_TRUE(run.status == 2 || run.status == 128 + SIGTERM) << run.status << ": " << run.err;
  }
  std::string err = run.err;
  if (kSanitized) {
    // AddressSanitizer warns of the parse's large stack when the library
    // throws across it: its three lines are its own, not qf's.
    static const std::regex warning(
        "==[0-9]+==WARNING: ASan is ignoring requested __asan_handle_no_return[^\n]*\n"
        "False positive error reports may follow\n"
        "For details see [^\n]*\n");
    err = std::regex_replace(err, warning, "");
  }
  if (row.terminal) {
    EXPECT_GE(run.firstProgress, 0) << "no progress line";
    EXPECT_LT(run.firstProgress, 1.0 * slowdown);
    // The line, rewritten in place, ends where the messages start; the
    // terminal writes each line break as CR LF.
    const std::string progress = "\rqf import: " + row.arguments[1] + ": reading: ";
    EXPECT_EQ(err.rfind(progress, 0), 0u) << err;
    err.erase(0, err.find('\n') + 1);
    for (size_t at; (at = err.find("\r\n")) != std::string::npos;) err.erase(at, 1);
  }
  if (!row.err.empty() && row.err[0] == '~') {
    EXPECT_TRUE(std::regex_match(err, std::regex(row.err.substr(1)))) << err;
  } else {
    EXPECT_EQ(err, row.err);
  }
  // Every file that was there is as it was, and nothing but the outputs is
  // new: no temporary file is left behind.
  const auto after = Contents(base_);
  for (const auto& [path, bytes] : before) {
    const auto kept = after.find(path);
    ASSERT_NE(kept, after.end()) << path;
    EXPECT_EQ(kept->second == bytes, true) << path;
  }
  for (const auto& [path, bytes] : after) {
    if (before.count(path) > 0) continue;
    const std::string name = fs::path(path).lexically_relative("model").string();
    EXPECT_NE(std::find(row.outputs.begin(), row.outputs.end(), name), row.outputs.end()) << path;
  }
  std::cout << "[ bounds   ] " << row.name << ": " << run.seconds << " s, " << run.resident / kMiB
            << " MiB resident, status " << run.status << '\n';
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileImport, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
