// fontpick --pick, the real binary run headless with a script: the dialog's first confirm
// prints the name in the text field and ends the run; every other way out prints nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/picked_name.h"
#include "app/terminal_encoding.h"
#include "support.h"

namespace fp {
namespace {

// Open (button 1) or Save (button 2) clicked, then the pointer off the buttons.
constexpr const char* kOpenDialog = "at 100 mouse 30 10 1\nat 110 mouse 300 75\n";
constexpr const char* kSaveDialog = "at 100 mouse 100 10 1\nat 110 mouse 300 75\n";
// The dialog's confirm button covers (520, 410)-(599, 425), Cancel (520, 430)-(599, 445).
constexpr const char* kConfirm = "at 300 mouse 530 415 1\nat 320 mouse 530 415\n";
constexpr const char* kCancel = "at 300 mouse 530 435 1\nat 320 mouse 530 435\n";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class PickTest : public ::testing::Test {
 protected:
  // The program in the build's demo directory with `env` before it and stdout to `stdout_to`.
  Outcome run(const std::string& script, const std::string& args, const std::string& env = "",
              const std::string& stdout_to = "out.txt") {
    test::write_text(dir_ / "script.txt", script);
    const std::string command = "cd '" + dir_.path().string() + "' && " + env +
                                " FONTPICK_VIDEO=headless FONTPICK_SCRIPT=script.txt '" +
                                FONTPICK_BINARY + "' " + args + " '" FONTPICK_DEMO_DIR "' >" +
                                stdout_to + " 2>err.txt";
    const int status = std::system(command.c_str());
    Outcome r;
    r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto text = [&](const char* name) {
      const test::Bytes b = test::read_file(dir_ / name);
      return std::string(b.begin(), b.end());
    };
    r.out = text("out.txt");
    r.err = text("err.txt");
    return r;
  }
  test::TempDir dir_;
};

TEST_F(PickTest, TheFirstConfirmPrintsTheNameAndEveryOtherWayOutPrintsNothing) {
  const struct {
    const char* what;
    std::string script;
    int status;
    std::string out;
  } cases[] = {
      {"Open, typed, confirmed", std::string(kOpenDialog) + "at 200 type glyphs8.bmp\n" + kConfirm,
       0, "glyphs8.bmp\n"},
      {"Save, typed, confirmed", std::string(kSaveDialog) + "at 200 type fonts/x y\n" + kConfirm, 0,
       "fonts/x y\n"},
      {"confirmed with the field empty", std::string(kOpenDialog) + kConfirm, 0, "\n"},
      {"typed, then Cancel", std::string(kOpenDialog) + "at 200 type glyphs8.bmp\n" + kCancel, 1,
       ""},
      {"typed, then Esc in the dialog",
       std::string(kOpenDialog) + "at 200 type glyphs8.bmp\nat 300 key 1b\n", 1, ""},
      {"Esc on the main screen", "at 100 key 1b\n", 1, ""},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.script, "--pick");
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

TEST_F(PickTest, WithoutPickAConfirmOnlyClosesTheDialogAndNothingIsPrinted) {
  const Outcome r = run(
      std::string(kOpenDialog) + "at 200 type glyphs8.bmp\n" + kConfirm + "at 500 key 1b\n", "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// Typed keys arrive as code-page-1251 bytes: 0xE0 is 'а', 0xC1 'Б'.
TEST_F(PickTest, TheNameIsPrintedInTheTerminalsEncodingOrNotAtAll) {
  const std::string script =
      std::string(kOpenDialog) + "at 200 key e0\nat 210 key c1\n" + "at 220 type .fnt\n" + kConfirm;
  const Outcome utf8 = run(script, "--pick", "LC_ALL=C.UTF-8");
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_EQ(utf8.out, "\xD0\xB0\xD0\x91.fnt\n");
  // ASCII has no Cyrillic: a name changed on its way would name another file.
  const Outcome ascii = run(script, "--pick", "LC_ALL=C");
  EXPECT_EQ(ascii.status, 1);
  EXPECT_EQ(ascii.out, "");
  EXPECT_EQ(std::count(ascii.err.begin(), ascii.err.end(), '\n'), 1) << ascii.err;
  EXPECT_NE(ascii.err.find("encoding"), std::string::npos) << ascii.err;
}

TEST_F(PickTest, AFailedWriteOfTheNameIsReported) {
  const Outcome r = run(std::string(kOpenDialog) + "at 200 type glyphs8.bmp\n" + kConfirm, "--pick",
                        "", "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("stdout"), std::string::npos) << r.err;
}

TEST(PickedName, Cp1251ConvertsOrRefusesWhatTheTargetLacks) {
  const struct {
    std::string name;
    const char* codeset;
    std::optional<std::string> want;
  } cases[] = {
      {"glyphs8.bmp", "ANSI_X3.4-1968", "glyphs8.bmp"},
      {"\xCE\xF2\xEA", "UTF-8", "\xD0\x9E\xD1\x82\xD0\xBA"},  // "Отк"
      {"\xB9", "UTF-8", "\xE2\x84\x96"},                      // '№'
      {"\xCE\xF2\xEA", "KOI8-R", "\xEF\xD4\xCB"},
      {"\xCE", "ISO-8859-1", std::nullopt},  // no Cyrillic there
      {"a\x98", "UTF-8", std::nullopt},      // undefined in code page 1251
      {"", "UTF-8", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp1251_to(c.name, c.codeset), c.want) << c.codeset << " " << c.name.size();
}

}  // namespace
}  // namespace fp
