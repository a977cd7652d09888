// The binary's command line as a user meets it: help, version, usage errors, and DIR.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace fp {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the binary from dir with the shell words given (environment assignments first).
Outcome run_in(const test::fs::path& dir, const std::string& words) {
  const std::string command = "cd '" + dir.string() + "' && " + words + " >.out 2>.err";
  const int status = std::system(command.c_str());
  Outcome run;
  run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const test::Bytes out = test::read_file(dir / ".out");
  const test::Bytes err = test::read_file(dir / ".err");
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}

const std::string kBinary = std::string("'") + FONTPICK_BINARY + "'";

TEST(Entry, HelpVersionAndUsageErrors) {
  test::TempDir dir;
  const Outcome help = run_in(dir.path(), kBinary + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("usage: fontpick ")) << help.out;
  for (const char* part :
       {"--scale", "--fullscreen", "--record FILE", "--version", "DIR", "FONTPICK_VIDEO",
        "FONTPICK_SCRIPT", "Esc", "Enter", "close button", "Backspace", "Home"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;

  const Outcome version = run_in(dir.path(), kBinary + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "fontpick 1.0.0\n");
  EXPECT_EQ(version.err, "");

  // One line on stderr, with the usage line; nothing on stdout; status 2.
  for (const char* args : {"--bogus", "--scale 0", "--record", "a b", "--help=x"}) {
    SCOPED_TRACE(args);
    const Outcome bad = run_in(dir.path(), kBinary + " " + args);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(bad.err.starts_with("fontpick: ")) << bad.err;
    EXPECT_NE(bad.err.find("usage: fontpick"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << bad.err;
  }
  // An argument's control bytes do not reach the terminal.
  const Outcome escaped = run_in(dir.path(), kBinary + " $(printf -- '--\\033[2J')");
  EXPECT_EQ(escaped.status, 2);
  EXPECT_NE(escaped.err.find("--\\x1b[2J"), std::string::npos) << escaped.err;
}

TEST(Entry, ADirectoryGivenIsWhereTheProgramRuns) {
  // Started elsewhere with DIR, the program reads DIR/font16 and lists DIR/fonts exactly as
  // when started inside DIR; a relative script is found where it was started, captures land
  // in DIR, a recording where it was started.
  test::TempDir here;
  test::fs::copy(FONTPICK_DEMO_DIR, here / "demo", test::fs::copy_options::recursive);
  const std::string script =
      "at 100 mouse 10 10 1\nat 110 mouse 300 300\nat 300 capture shot.png\n"
      "at 400 key 1b\nat 500 key 1b\n";
  test::write_text(here / "script.txt", script);
  test::write_text(here / "demo" / "script.txt", "at 10 key 1b\n");  // not this one

  const Outcome elsewhere =
      run_in(here.path(), "FONTPICK_VIDEO=headless FONTPICK_SCRIPT=script.txt " + kBinary +
                              " --record rec.txt demo");
  EXPECT_EQ(elsewhere.status, 0);
  EXPECT_EQ(elsewhere.out + elsewhere.err, "");
  test::Frame from_outside;
  ASSERT_TRUE(test::read_png(here / "demo" / "shot.png", from_outside));
  EXPECT_FALSE(test::fs::exists(here / "shot.png"));
  EXPECT_GT(test::fs::file_size(here / "rec.txt"), 0u) << "the recording where it was started";
  EXPECT_FALSE(test::fs::exists(here / "demo" / "rec.txt"));

  test::write_text(here / "demo" / "script.txt", script);
  const Outcome inside =
      run_in(here / "demo", "FONTPICK_VIDEO=headless FONTPICK_SCRIPT=script.txt " + kBinary);
  EXPECT_EQ(inside.status, 0);
  test::Frame from_inside;
  ASSERT_TRUE(test::read_png(here / "demo" / "shot.png", from_inside));
  EXPECT_TRUE(from_outside.pixels == from_inside.pixels);

  // The dialog lists the samples: grey ink in the first list row, white Cyrillic captions.
  EXPECT_FALSE(test::all_pixels(from_inside, 30, 90, 409, 106, 0x000000));
  EXPECT_FALSE(test::all_pixels(from_inside, 22, 62, 100, 78, 0x000000));
}

TEST(Entry, AMissingOrUnusableDirectoryIsRefused) {
  test::TempDir here;
  test::write_text(here / "plain-file", "");
  for (const char* dir : {"no-such-dir", "plain-file"}) {
    SCOPED_TRACE(dir);
    const Outcome run =
        run_in(here.path(), "FONTPICK_VIDEO=headless " + kBinary + " --record rec.txt " + dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(std::string("fontpick: cannot use directory ") + dir + ": "))
        << run.err;
    EXPECT_FALSE(test::fs::exists(here / "rec.txt")) << "no recording is begun";
  }
}

}  // namespace
}  // namespace fp
