// SPDX-License-Identifier: MIT
// qf export-web: the folder it writes (the page's files as they are, the
// page naming the scene and background, the scene with its texel files) and
// the refusals that leave the output folder untouched. A page folder of
// stand-ins is enough: the page itself is tested in the browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "run_qf.h"

namespace {

namespace fs = std::filesystem;

// Returns the file's bytes unchanged. A file that cannot be opened gives "", the same as an empty
// one, so callers that care check separately that it exists.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the folders on the way, then writes or replaces the file. The stream is a temporary,
// closed at the end of the statement, so the bytes can be read by a command started on the next
// line.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every file under folder, by its relative name.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> names;
  // The iterator would throw on a folder that is not there; an empty set lets a test compare
  // anyway.
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders themselves are left out, so an empty subfolder goes unnoticed. The set makes the
    // result independent of the order in which the system lists entries.
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

// The body tag carries the two attributes the export must rewrite. Their values here are the
// demo's, so one left in place would show in the exported page.
const char* kIndex =
    "<html>\n<body data-scene=\"circumvent.qfa\" "
    "data-background=\"OxbelKiosk.jpeg\">\n<canvas></canvas>\n</html>\n";

// Gives each test its own tree with a page under site/ and a scene under scene/. Tests write to
// out/, which does not exist at the start, so its absence afterwards shows that a refusal wrote
// nothing.
class ExportWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qf_export_web_" + std::to_string(getpid()));
    // Clears what an earlier run that was cut short may have left under the same process id.
    fs::remove_all(root_);
    WriteText(root_ / "site/index.html", kIndex);
    WriteText(root_ / "site/quillfen.js", "// the page\n");
    WriteText(root_ / "site/qf_web.js", "// the module's loader\n");
    // The length is given because the bytes include zeros; without it the string would end at the
    // first one and the file be empty.
    WriteText(root_ / "site/qf_web.wasm", std::string("\0asm\1\0\0\0", 8));
    // The blank and the & in the name try the shell quoting and the escaping in the page. Textures
    // 1 and 3 share skin.raw, and band.raw lies in a subfolder that the export has to recreate.
    WriteText(
        root_ / "scene/a & b.qfa",
        "Lattice: Tazu\nMesh: M\nTexture: 1\nMode: kTexture\nWidth: 2\nHeight: 2\nPrefix: skin.raw\n"
        "End: Texture\nTexture: 2\nMode: kTexture\nWidth: 2\nHeight: 1\nPrefix: more/band.raw\n"
        "End: Texture\nTexture: 3\nMode: kTexture\nWidth: 2\nHeight: 2\nPrefix: skin.raw\nEnd: Texture\n"
        "End: Mesh\nEnd: Lattice\n");
    // The sizes match the scene: 2 x 2 texels take four bytes, and 2 x 1 take two.
    WriteText(root_ / "scene/skin.raw", "\1\2\3\4");
    WriteText(root_ / "scene/more/band.raw", "\5\6");
    // A background must decode: a small JPEG stands in for the demo's.
    fs::copy_file("platform/data/grey_8x8.jpeg", root_ / "scene/OxbelKiosk.jpeg");
    // Named by nothing in the scene, so it must not turn up in the output.
    WriteText(root_ / "scene/unrelated.txt", "left behind");
  }
  // Runs after a failed ASSERT too, so the tree does not pile up in the temporary folder.
  void TearDown() override { fs::remove_all(root_); }

  // Leaves -o to the caller, since some tests vary it or leave it out. The site is a name below
  // root_, like those At takes.
  QfRun Export(const std::string& arguments, const std::string& site = "site") {
    return RunQf("export-web --site " + At(site) + " " + arguments);
  }
  // Makes an absolute path in single quotes, one shell word despite blanks and &. For comparing
  // with messages use root_ / name directly, as those print the path without the quotes.
  std::string At(const std::string& name) const { return "'" + (root_ / name).string() + "'"; }

  fs::path root_;
};

TEST_F(ExportWebTest, WritesThePageTheSceneItsTexelsAndTheBackground) {
  const QfRun run =
      Export(At("scene/a & b.qfa") + " -o " + At("out") + " --background " + At("scene/OxbelKiosk.jpeg"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const fs::path out = root_ / "out";
  // Comparing the whole set catches extra files as well as missing ones.
  EXPECT_EQ(FilesUnder(out),
            (std::set<std::string>{"index.html", "quillfen.js", "qf_web.js", "qf_web.wasm", "a & b.qfa",
                                   "skin.raw", "more/band.raw", "OxbelKiosk.jpeg"}));
  for (const char* name : {"quillfen.js", "qf_web.js", "qf_web.wasm"}) {
    EXPECT_EQ(ReadText(out / name), ReadText(root_ / "site" / name)) << name;
  }
  for (const char* name : {"a & b.qfa", "skin.raw", "more/band.raw", "OxbelKiosk.jpeg"}) {
    EXPECT_EQ(ReadText(out / name), ReadText(root_ / "scene" / name)) << name;
  }
  // The & must be escaped in the attribute though the file keeps its plain name. data-fit is added
  // by the export and is 1 unless --no-fit is given.
  EXPECT_EQ(ReadText(out / "index.html"),
            "<html>\n<body data-scene=\"a &amp; b.qfa\" data-background=\"OxbelKiosk.jpeg\" data-fit=\"1\">\n"
            "<canvas></canvas>\n</html>\n");

  // Again over the same folder, placed as the demo is and without a
  // background: index.html replaced, the files written before left.
  const QfRun again = Export(At("scene/a & b.qfa") + " -o " + At("out") + " --no-fit");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(ReadText(out / "index.html")
                .find("<body data-scene=\"a &amp; b.qfa\" data-background=\"\" data-fit=\"0\">"),
            std::string::npos);
}

TEST_F(ExportWebTest, AMissingTexelFileIsAWarningAndTheRestIsWritten) {
  fs::remove(root_ / "scene/more/band.raw");
  const QfRun run = Export(At("scene/a & b.qfa") + " -o " + At("out"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "qf export-web: " + (root_ / "scene/a & b.qfa").string() +
                ":13: warning: cannot open the texel file \"more/band.raw\"; the page will say so\n");
  EXPECT_TRUE(fs::exists(root_ / "out/skin.raw"));
  EXPECT_FALSE(fs::exists(root_ / "out/more/band.raw"));
}

// Each refusal exits 2 with a message naming the file, and writes nothing.
TEST_F(ExportWebTest, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    const char* scene;  // written to scene/x.qfa when not null
    // A std::string because it is put together at run time from root_, as is the message.
    std::string arguments;
    std::string message;  // a part of the message
    const char* site = "site";
  };
  // Nothing here touches the disk: At only builds names, and the files are made below before the
  // first run. The pixel limit of 63 is one less than the 8 x 8 = 64 pixels of the JPEG, and
  // x.qfa:7 is the line of its Prefix statement.
  const Case cases[] = {
      {"NoSuchScene", nullptr, At("scene/none.qfa") + " -o " + At("out"),
       "none.qfa: cannot read the scene file: No such file or directory"},
      {"TexelOutsideTheFolder",
       "Lattice: L\nMesh: M\nTexture: 1\nMode: kTexture\nWidth: 1\nHeight: 1\n"
       "Prefix: ../secret.raw\nEnd: Texture\nEnd: Mesh\nEnd: Lattice\n",
       At("scene/x.qfa") + " -o " + At("out"), "x.qfa:7: the texel file \"../secret.raw\" is outside"},
      {"PageNotBuilt", nullptr, At("scene/a & b.qfa") + " -o " + At("out"),
       "nowhere/quillfen.js: cannot read a file of the page: No such file or directory (scripts/web builds "
       "the page",
       "nowhere"},
      {"OutputIsTheScenesFolder", nullptr, At("scene/a & b.qfa") + " -o " + At("scene"), "a & b.qfa"},
      // A background qf render could not show is refused, not copied.
      {"BackgroundIsText", nullptr,
       At("scene/a & b.qfa") + " -o " + At("out") + " --background " + At("bg.txt"),
       (root_ / "bg.txt").string() + ": is neither a JPEG nor a PNG image\n"},
      {"BackgroundIsACutJpeg", nullptr,
       At("scene/a & b.qfa") + " -o " + At("out") + " --background " + At("cut.jpeg"),
       (root_ / "cut.jpeg").string() + ": the JPEG image is damaged: the file ends inside the image\n"},
      {"BackgroundIsADamagedPng", nullptr,
       At("scene/a & b.qfa") + " -o " + At("out") + " --background " + At("bad.png"),
       (root_ / "bad.png").string() + ": the PNG image is damaged: "},
      {"BackgroundIsEmpty", nullptr,
       At("scene/a & b.qfa") + " -o " + At("out") + " --background " + At("empty.png"),
       (root_ / "empty.png").string() + ": is empty, not an image\n"},
      {"BackgroundOverItsLimit", nullptr,
       At("scene/a & b.qfa") + " -o " + At("out") + " --max-background-pixels 63 --background " +
           At("scene/OxbelKiosk.jpeg"),
       (root_ / "scene/OxbelKiosk.jpeg").string() +
           ": declares 8 x 8 pixels, more than the limit of 63 pixels\n"},
      // Two files bound for one name are told by what they copy.
      {"BackgroundNamedAsThePage", nullptr,
       At("scene/a & b.qfa") + " -o " + At("out") + " --background " + At("image/index.html"),
       (root_ / "out/index.html").string() + ": the page made from " + (root_ / "site/index.html").string() +
           " and the copy of the background image " + (root_ / "image/index.html").string() +
           " would be the same file\n"},
  };
  WriteText(root_ / "bg.txt", "hello\n");
  fs::copy_file("platform/data/truncated.jpeg", root_ / "cut.jpeg");
  // The length of 18 is given because of the zero bytes. The file starts as a PNG does and ends
  // inside its first chunk.
  WriteText(root_ / "bad.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18));
  WriteText(root_ / "empty.png", "");
  fs::create_directories(root_ / "image");
  // A valid JPEG under the page's name, so the refusal comes from the clash of names and not from
  // the image.
  fs::copy_file("platform/data/grey_8x8.jpeg", root_ / "image/index.html");
  // Lies just outside scene/, where ../secret.raw points, so that case is refused for the place of
  // the file and not for its absence.
  WriteText(root_ / "secret.raw", "\7");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the listing below is taken, so x.qfa counts as there from the start; it stays
    // for the later cases.
    if (c.scene != nullptr) WriteText(root_ / "scene/x.qfa", c.scene);
    // Matters most for the case whose output is the scene's own folder: neither a new file nor a
    // changed scene may result.
    const std::set<std::string> before = FilesUnder(root_ / "scene");
    const std::string scene = ReadText(root_ / "scene/a & b.qfa");
    const QfRun run = Export(c.arguments, c.site);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("qf export-web: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The cases share one tree, so an out/ wrongly made by one would fail the later ones too; the
    // first trace is the one to read.
    EXPECT_FALSE(fs::exists(root_ / "out"));
    EXPECT_EQ(FilesUnder(root_ / "scene"), before);
    EXPECT_EQ(ReadText(root_ / "scene/a & b.qfa"), scene);
  }
  EXPECT_EQ(RunQf("export-web --help").status, 0);
  EXPECT_EQ(RunQf("export-web " + At("scene/a & b.qfa")).status, 2);  // no -o
}

// An empty -o names no folder, as an empty --png names no file for qf
// render: it is not taken as the current folder.
TEST_F(ExportWebTest, AnEmptyOutputNameIsRefused) {
  fs::create_directories(root_ / "here");
  const QfRun run = RunShell("cd " + At("here") + " && '" + QF_BINARY + "' export-web --site " + At("site") +
                             " " + At("scene/a & b.qfa") + " -o ''");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "qf export-web: --output: the path is empty\n");
  EXPECT_EQ(FilesUnder(root_ / "here"), std::set<std::string>{});
}

}  // namespace

namespace {

// A link inside the output folder, to a file or a folder outside it, is
// never written through: the export is refused and the file outside stays.
TEST_F(ExportWebTest, NoFileIsWrittenThroughALink) {
  WriteText(root_ / "elsewhere/keep.txt", "mine");
  for (const char* link : {"index.html", "more"}) {
    fs::remove_all(root_ / "out");
    fs::create_directories(root_ / "out");
    const fs::path target = std::string(link) == "more" ? root_ / "elsewhere" : root_ / "elsewhere/keep.txt";
    fs::create_symlink(target, root_ / "out" / link);
    const QfRun run = Export(At("scene/a & b.qfa") + " -o " + At("out"));
    EXPECT_EQ(run.status, 2) << link;
    EXPECT_EQ(run.err, "qf export-web: " + (root_ / "out" / link).string() +
                           ": is a symbolic link; qf export-web writes nothing through a link\n")
        << link;
    EXPECT_EQ(ReadText(root_ / "elsewhere/keep.txt"), "mine") << link;
    EXPECT_EQ(FilesUnder(root_ / "elsewhere"), std::set<std::string>{"keep.txt"}) << link;
  }
}

// A site is replaced whole or not at all: an export that fails on one file
// leaves every file of the site that was there as it was.
TEST_F(ExportWebTest, AFailedExportLeavesTheSiteThatWasThere) {
  ASSERT_EQ(Export(At("scene/a & b.qfa") + " -o " + At("out")).status, 0);
  const std::string page = ReadText(root_ / "out/index.html");
  WriteText(root_ / "scene/skin.raw", "\7\7\7\7");
  // The texel file's name is now a folder in the site: it cannot be replaced.
  fs::remove(root_ / "out/more/band.raw");
  fs::create_directories(root_ / "out/more/band.raw");
  const QfRun run = Export(At("scene/a & b.qfa") + " -o " + At("out"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(ReadText(root_ / "out/skin.raw"), "\1\2\3\4");
  EXPECT_EQ(ReadText(root_ / "out/index.html"), page);
}

}  // namespace
