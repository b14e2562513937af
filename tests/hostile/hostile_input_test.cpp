// SPDX-License-Identifier: MIT
// qf given what a hostile user or machine gives it: FIFOs without a writer,
// devices, endless files, symbolic link loops, folders, textures that ask
// for gigabytes, NUL bytes, CR LF and byte order marks, little memory. Each
// case runs qf in a child process in a folder of its own and expects the
// exact message, the exit status, every file that was there before
// unchanged, and an end within a time bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/sanitized.h"

namespace {

namespace fs = std::filesystem;

// Far above what any case takes (a few milliseconds), even under the
// sanitizers; a case that blocks or runs away is killed here.
constexpr double kSeconds = 20.0;

struct HostileCase {
  const char* name;
  std::vector<std::string> arguments;  // after qf
  int status;
  // What qf writes to stderr, exactly; with a leading '~' a regular
  // expression that must match all of it.
  std::string err;
  int64_t memoryLimit = 0;               // RLIMIT_AS of the child in bytes; 0: none
  bool stdinPipe = false;                // standard input a pipe that nobody writes to
  double seconds = kSeconds;             // the time it must end within
  std::vector<std::string> absent = {};  // outputs of the run that must not be written
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ChildRun {
  int status = -1;
  std::string out, err;
  double seconds = 0;
};

// Runs qf with arguments in folder; kills it after kSeconds.
ChildRun RunQf(const fs::path& folder, const HostileCase& c) {
  const fs::path out = folder / ".out";
  const fs::path err = folder / ".err";
  int pipeEnds[2] = {-1, -1};
  if (c.stdinPipe && pipe(pipeEnds) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int in = c.stdinPipe ? pipeEnds[0] : open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    if (c.memoryLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(c.memoryLimit), static_cast<rlim_t>(c.memoryLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(QF_BINARY)};
    for (const std::string& a : c.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QF_BINARY, argv.data());
    _exit(127);
  }
  ChildRun run;
  int status = 0;
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) break;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() > kSeconds) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (c.stdinPipe) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Read(out);
  run.err = Read(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

// Every regular file under folder with its bytes. (Each case then finds
// every file that was there before unchanged, keep.pgm among them, an
// output that a failed render must not touch.)
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    files[entry.path().string()] = Read(entry.path());
  }
  return files;
}

class Hostile : public testing::TestWithParam<HostileCase> {
 protected:
  // The folder every case runs in: the regression scenes, the special files
  // they name and a few made here.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_hostile_input_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "folder");
    for (const char* scene :
         {"crlf_tazu.qfa", "bom_tazu.qfa", "nul_names.qfa", "huge_textures.qfa", "unusual_texels.qfa"}) {
      fs::copy_file(fs::path("data/hostile") / scene, folder_ / scene);
    }
    ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink("loop", folder_ / "loop");
    Write(folder_ / "big.raw", std::string(100, '\x07'));
    Write(folder_ / "keep.pgm", "an output from before");
    Write(folder_ / "tazu.qfa", "Lattice: Tazu\nMesh: M\nVertex: 1 0 0 0\n");
    std::string junk;
    for (int i = 0; i < 1000; ++i) junk += "junk" + std::to_string(i) + " words\n";
    Write(folder_ / "junk.qfa", junk);
    // A scene in a folder of its own, with its texel file beside it.
    fs::create_directories(folder_ / "beside");
    Write(folder_ / "beside" / "scene.qfa",
          "Lattice: Tazu\nMesh: M\nTexture: 1\nWidth: 2\nHeight: 2\nPrefix: four.raw\n");
    Write(folder_ / "beside" / "four.raw", "\x01\x02\x03\x04");
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_P(Hostile, EndsWithTheExactMessage) {
  const HostileCase& c = GetParam();
  if (c.memoryLimit > 0 && kSanitized)
    GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
  // Vertices enough to fill the little memory of the memory cases: some
  // 80 MB of scene model from a 17 MB file.
  if (std::find(c.arguments.begin(), c.arguments.end(), "vertices.qfa") != c.arguments.end()) {
    static const std::string vertices = [] {
      std::string text = "Lattice: Tazu\nMesh: M\n";
      for (int i = 0; i < 800000; ++i) text += "Vertex: " + std::to_string(i) + " 1 2 3\n";
      return text;
    }();
    Write(folder_ / "vertices.qfa", vertices);
  }
  // Records a file can multiply cheaply: a lattice a line.
  if (std::find(c.arguments.begin(), c.arguments.end(), "lattices.qfa") != c.arguments.end()) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "Lattice: L" + std::to_string(i) + "\n";
    Write(folder_ / "lattices.qfa", text);
  }
  // 100 000 triangles, which a walk that is not linear takes tens of seconds
  // over.
  if (std::find(c.arguments.begin(), c.arguments.end(), "triangles.qfa") != c.arguments.end()) {
    std::string text = "Lattice: Tazu\nMesh: M\n";
    for (int i = 1; i <= 100002; ++i)
      text += "Vertex: " + std::to_string(i) + " " + std::to_string(i % 100) + " " + std::to_string(i / 100) +
              " 0\n";
    for (int i = 1; i <= 100000; ++i)
      text += "Triangle: " + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
              std::to_string(i + 2) + " 0\n";
    Write(folder_ / "triangles.qfa", text);
  }
  const auto before = Contents(folder_);
  const ChildRun run = RunQf(folder_, c);
  EXPECT_LT(run.seconds, kSanitized ? c.seconds * kSanitizedSlowdown : c.seconds);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (!c.err.empty() && c.err[0] == '~') {
    EXPECT_TRUE(std::regex_match(run.err, std::regex(c.err.substr(1)))) << run.err;
  } else {
    EXPECT_EQ(run.err, c.err);
  }
  for (const std::string& output : c.absent) EXPECT_FALSE(fs::exists(folder_ / output)) << output;
  const auto after = Contents(folder_);
  for (const auto& [path, bytes] : before) {
    const auto kept = after.find(path);
    ASSERT_NE(kept, after.end()) << path;
    EXPECT_EQ(kept->second, bytes) << path;
  }
}

const std::string kNotRegularFifo = "is a FIFO, not a regular file";
const std::string kLoop = "Too many levels of symbolic links";
const std::string kZero = "is a character device, not a regular file";

std::string Huge(const char* program, int line, const char* cause) {
  return std::string(program) + "huge_textures.qfa:" + std::to_string(line) + ": warning: " + cause;
}

// The warnings for the 30 textures of 32767 x 32767 with the default limits.
std::string HugeOverSide(const char* program) {
  std::string out;
  for (int i = 0; i < 30; ++i) {
    out += Huge(program, 6 + 4 * i,
                "the texture is 32767 x 32767 texels, more than the limit of 4096 on a side "
                "(--max-texture-size): the texel file \"big.raw\" is not read and the texture keeps its "
                "texels\n");
  }
  return out;
}

// The same with the side limit raised: the budget keeps every one out.
std::string HugeOverBudget() {
  std::string out;
  for (int i = 0; i < 30; ++i) {
    out += Huge("", 6 + 4 * i,
                "the texel file \"big.raw\" would bring the scene's texels to 1024 MiB, more than the budget "
                "of 256 MiB (--texel-budget): it is not read and the texture keeps its texels\n");
  }
  return out;
}

std::string Special(int line, const std::string& name, const std::string& cause) {
  return "unusual_texels.qfa:" + std::to_string(line) + ": warning: cannot open the texel file \"" + name +
         "\": " + cause + "; the texture keeps its texels\n";
}

const std::string kSpecialTexels =
    Special(6, "fifo", kNotRegularFifo) + Special(10, "loop", kLoop) +
    Special(14, "folder", "is a folder, not a regular file") + Special(18, "/dev/zero", kZero) +
    Special(22, "/dev/stdin", kNotRegularFifo) + Special(26, "missing.raw", "No such file or directory");

const HostileCase kCases[] = {
    // Scenes that are no regular file end at once, in every subcommand.
    {"CheckDevZero",
     {"check", "/dev/zero"},
     2,
     "qf check: /dev/zero: cannot read the scene file: " + kZero + "\n"},
    {"DumpDevUrandom",
     {"dump", "/dev/urandom"},
     2,
     "qf dump: /dev/urandom: cannot read the scene file: " + kZero + "\n"},
    {"RenderDevZero",
     {"render", "--scene", "/dev/zero", "--surface", "keep.pgm"},
     2,
     "qf render: /dev/zero: cannot read the scene file: " + kZero + "\n"},
    {"CheckFifo",
     {"check", "fifo"},
     2,
     "qf check: fifo: cannot read the scene file: " + kNotRegularFifo + "\n"},
    {"DumpFifo", {"dump", "fifo"}, 2, "qf dump: fifo: cannot read the scene file: " + kNotRegularFifo + "\n"},
    {"RenderFifo",
     {"render", "--scene", "fifo", "--surface", "keep.pgm"},
     2,
     "qf render: fifo: cannot read the scene file: " + kNotRegularFifo + "\n"},
    {"RenderPngFifo",
     {"render", "--scene", "fifo", "--png", "keep.pgm"},
     2,
     "qf render: fifo: cannot read the scene file: " + kNotRegularFifo + "\n"},
    {"CheckStdinPipe",
     {"check", "/dev/stdin"},
     2,
     "qf check: /dev/stdin: cannot read the scene file: " + kNotRegularFifo + "\n",
     0,
     true},
    {"CheckSymlinkLoop", {"check", "loop"}, 2, "qf check: loop: cannot read the scene file: " + kLoop + "\n"},
    {"CheckFolder",
     {"check", "folder"},
     2,
     "qf check: folder: cannot read the scene file: is a folder, not a regular file\n"},
    {"CheckOverSceneLimit",
     {"check", "--max-scene-size", "16", "tazu.qfa"},
     2,
     "qf check: tazu.qfa: cannot read the scene file: is 38 bytes, more than the limit of 16 bytes "
     "(--max-scene-size)\n"},
    {"CheckSceneLimitRaisedWithSuffix", {"check", "--max-scene-size", "1KiB", "tazu.qfa"}, 0, ""},
    // Texel files that are no regular file: named with the scene's line and
    // the cause; the load goes on.
    {"CheckSpecialTexels", {"check", "unusual_texels.qfa"}, 1, kSpecialTexels, 0, true},
    {"RenderSpecialTexels",
     {"render", "--scene", "unusual_texels.qfa", "--surface", "o.pgm"},
     0,
     "~(qf render: unusual_texels\\.qfa:[0-9]+: warning: cannot open the texel file [^\\n]*\\n){6}",
     0,
     true},
    {"RenderPngSpecialTexels",
     {"render", "--scene", "unusual_texels.qfa", "--png", "o.png"},
     0,
     "~(qf render: unusual_texels\\.qfa:[0-9]+: warning: cannot open the texel file [^\\n]*\\n){6}",
     0,
     true},
    // Textures that ask for a gigabyte each stay under the budget, and say so.
    {"CheckHugeTextures", {"check", "huge_textures.qfa"}, 1, HugeOverSide("")},
    {"CheckHugeTexturesSideRaised",
     {"check", "--max-texture-size", "32767", "huge_textures.qfa"},
     1,
     HugeOverBudget()},
    {"RenderHugeTexturesInLittleMemory",
     {"render", "--scene", "huge_textures.qfa", "--surface", "o.pgm"},
     0,
     HugeOverSide("qf render: "),
     int64_t{512} << 20},
    // A budget raised past the memory there is: the texture is loaded without
    // its texels, with a message, not an abort.
    {"CheckOutOfMemoryForTexels",
     {"check", "--max-texture-size", "32767", "--texel-budget", "64GiB", "huge_textures.qfa"},
     1,
     "~(huge_textures\\.qfa:[0-9]+: warning: out of memory for the 32767 x 32767 texels \\(1024 MiB\\) of "
     "the "
     "texel file \"big\\.raw\": it is not read and the texture has no texels\\n){30}",
     int64_t{512} << 20},
    // Memory that runs out while the scene is built: one line, exit 2.
    {"CheckOutOfMemory",
     {"check", "vertices.qfa"},
     2,
     "~qf check: vertices\\.qfa: (the reading stopped at line [0-9]+: )?out of memory\\n",
     int64_t{40} << 20},
    {"DumpOutOfMemory",
     {"dump", "vertices.qfa"},
     2,
     "~qf dump: vertices\\.qfa: (the reading stopped at line [0-9]+: )?out of memory\\n",
     int64_t{40} << 20},
    // The picture follows the load: a scene that could not be loaded whole
    // gives no PNG and no success.
    {"RenderPngOutOfMemory",
     {"render", "--scene", "vertices.qfa", "--png", "keep.pgm"},
     2,
     "~qf render: vertices\\.qfa: cannot read the scene file to its end: out of memory; nothing turns\\n",
     int64_t{40} << 20},
    {"RenderOutOfMemory",
     {"render", "--scene", "vertices.qfa", "--surface", "keep.pgm"},
     2,
     "~qf render: (vertices\\.qfa: the reading stopped at line [0-9]+: )?out of memory\\n",
     int64_t{40} << 20},
    // NUL bytes, CR LF and byte order marks, explained.
    {"CheckNulNames",
     {"check", "nul_names.qfa"},
     1,
     "nul_names.qfa:1: warning: a NUL byte at column 3 of the \"Lattice:\" argument: it ends there, as "
     "\"Ta\"\n"
     "nul_names.qfa:2: warning: a NUL byte at column 2 of the \"Mesh:\" argument: it ends there, as \"M\"\n"
     "nul_names.qfa:3: warning: a NUL byte at column 1: the keyword ends there, as \"\"\n"
     "nul_names.qfa:3: warning: the line has no keyword; it is skipped\n"
     "nul_names.qfa:4: warning: a NUL byte at column 4: the keyword ends there, as \"Lat\"\n"
     "nul_names.qfa:4: warning: unknown keyword \"Lat\"; the line is skipped\n"
     "nul_names.qfa:1: warning: no lattice named \"Tazu\": `quillfen SCENE` turns every lattice, `quillfen "
     "--scene` and the demo's placement none\n"},
    {"RenderCrlfExplainsTheMissingLattice",
     {"render", "--scene", "crlf_tazu.qfa", "--surface", "o.pgm"},
     0,
     "qf render: crlf_tazu.qfa: warning: no lattice named \"Tazu\"; nothing turns (a lattice is named "
     "\"Tazu\\r\": the file has CR LF line ends, and the carriage return stays in the name)\n"},
    {"RenderBomExplainsTheMissingLattice",
     {"render", "--scene", "bom_tazu.qfa", "--surface", "o.pgm"},
     0,
     "qf render: bom_tazu.qfa: warning: no lattice named \"Tazu\"; nothing turns (the file starts with a "
     "byte "
     "order mark (EF BB BF), so its first line has no keyword and is skipped)\n"},
    // A flood of warnings stops at the limit, then is counted.
    {"CheckMaxWarnings",
     {"check", "--max-warnings", "2", "junk.qfa"},
     1,
     "junk.qfa:1: warning: unknown keyword \"junk0\"; the line is skipped\n"
     "junk.qfa:2: warning: unknown keyword \"junk1\"; the line is skipped\n"
     "qf check: junk.qfa: 999 more warnings not shown (--max-warnings 2)\n"},
    {"CheckMaxWarningsNotANumber",
     {"check", "--max-warnings", "many", "junk.qfa"},
     2,
     "qf check: --max-warnings: \"many\" is not a whole number\nTry 'qf check --help' for more "
     "information.\n"},
    {"CheckSizeNotANumber",
     {"check", "--max-scene-size", "big", "tazu.qfa"},
     2,
     "qf check: --max-scene-size: \"big\" is not a size (a whole number of bytes, with KiB, MiB or GiB after "
     "it)\nTry 'qf check --help' for more information.\n"},
    {"CheckTextureSideOutOfRange",
     {"check", "--max-texture-size", "0", "tazu.qfa"},
     2,
     "qf check: --max-texture-size: 0 is out of the range 1 to 32767\nTry 'qf check --help' for more "
     "information.\n"},
    // Texel files are found beside the scene, from any folder.
    {"CheckFindsTexelsBesideTheScene", {"check", "beside/scene.qfa"}, 0, ""},
    {"CheckLatticesPastTheRecordLimit",
     {"check", "--max-scene-memory", "16MiB", "lattices.qfa"},
     2,
     "qf check: lattices.qfa: the reading stopped at line 5365: its records would need more than the limit "
     "of "
     "16 MiB (--max-scene-memory)\n",
     int64_t{512} << 20},
    {"RenderIsAllOrNothing",
     {"render", "tazu.qfa", "--png", "a.png", "--surface", "nodir/b.pgm"},
     2,
     "qf render: nodir/b.pgm: cannot write the surface: the folder nodir does not exist\n",
     0,
     false,
     kSeconds,
     {"a.png"}},
    {"DumpOfManyTrianglesIsLinear", {"dump", "triangles.qfa"}, 0, "", 0, false, 5.0},
};

INSTANTIATE_TEST_SUITE_P(, Hostile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// 100 MB of junk lines (about 3.3 million warnings), made once.
class HostileJunk : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("qf_hostile_junk_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    std::ofstream out(folder_ / "junk.qfa", std::ios::binary);
    std::string block;
    for (int i = 0; i < 1000; ++i) block += "junk" + std::to_string(i) + " and more words here\n";
    for (size_t written = 0; written < size_t{100} << 20; written += block.size()) out << block;
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  // Starts qf check on the junk with stderr to a file.
  static pid_t StartCheck() {
    const pid_t child = fork();
    if (child == 0) {
      dup2(open("/dev/null", O_WRONLY), 1);
      dup2(open((folder_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      execl(QF_BINARY, QF_BINARY, "check", (folder_ / "junk.qfa").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }

  static fs::path folder_;
};

fs::path HostileJunk::folder_;

// qf check keeps no warning once it is written: its peak memory on the junk
// is that of a small file. Measured as the child's peak resident set, not
// timed.
TEST_F(HostileJunk, CheckStaysUnderFiftyMegabytes) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' own memory is no measure of qf's";
  const pid_t child = StartCheck();
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_LT(usage.ru_maxrss, 50 * 1024) << "peak resident set in KiB";
}

// SIGTERM in the middle of the load ends it at once, with the line it
// reached and exit status 2.
TEST_F(HostileJunk, SigtermEndsTheLoadPromptly) {
  const pid_t child = StartCheck();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - asked;
  EXPECT_LT(took.count(), 1.0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  const std::string err = Read(folder_ / "err");
  EXPECT_TRUE(std::regex_search(
      err, std::regex("\nqf check: [^\n]*junk\\.qfa: the reading stopped at line [0-9]+: interrupted\n$")))
      << err.substr(err.size() > 300 ? err.size() - 300 : 0);
}

}  // namespace
