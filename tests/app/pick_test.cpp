// fontpick --pick, the real binary run headless with a script: the dialog's first confirm
// prints the name in the text field and ends the run; every other way out prints nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
              const std::string& stdout_to = "out.txt",
              const std::string& program_dir = FONTPICK_DEMO_DIR) {
    test::write_text(dir_ / "script.txt", script);
    const std::string command = "cd '" + dir_.path().string() + "' && " + env +
                                " FONTPICK_VIDEO=headless FONTPICK_SCRIPT=script.txt '" +
                                FONTPICK_BINARY + "' " + args + " '" + program_dir + "' >" +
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

// The locales a user may run the picker under, generated for the test into a directory of its
// own (LOCPATH) from the C library's definitions (Debian's locales package). The ones that
// cannot be made are left out, and said so.
std::vector<std::string> locale_settings(const std::filesystem::path& dir, std::string& missing) {
  std::vector<std::string> settings = {"LC_ALL=C", "LC_ALL=C.UTF-8"};
  std::filesystem::create_directories(dir);
  for (const char* charmap : {"UTF-8", "CP1251"}) {
    const std::string name = std::string("ru_RU.") + charmap;
    const std::string path = (dir / name).string();
    const std::string make = "localedef -i ru_RU -f " + std::string(charmap) + " '" + path +
                             "' >/dev/null 2>&1; LOCPATH='" + dir.string() + "' LC_ALL=" + name +
                             " locale charmap 2>/dev/null | grep -qx " + charmap;
    if (std::system(make.c_str()) == 0) {
      settings.push_back("LOCPATH='" + dir.string() + "' LC_ALL=" + name);
    } else {
      missing += " " + name;
    }
  }
  return settings;
}

// On Linux a name is its bytes: printed as they are, under any locale, they open the file the
// preview showed, whether the name is stored in UTF-8 or in code page 1251, picked from the
// list or typed (typed keys arrive as code-page-1251 bytes: 0xE0 is 'а', 0xC1 'Б').
TEST_F(PickTest, TheNameIsPrintedAsTheBytesThatOpenTheFileWhateverTheLocale) {
  const std::string utf8 = "\xD1\x88\xD1\x80\xD0\xB8\xD1\x84\xD1\x82.fnt";  // "шрифт.fnt"
  const std::string cp1251 = "\xF8\xF0\xE8\xF4\xF2.fnt";
  const test::Bytes sample = test::read_file(FONTPICK_DEMO_DIR "/glyphs-fe.fnt");
  std::string missing;
  const std::vector<std::string> settings = locale_settings(dir_ / "locales", missing);
  const std::string pick_first_row =
      std::string(kOpenDialog) + "at 200 mouse 100 94 1\nat 210 mouse 300 75\n" + kConfirm;
  const std::string typed =
      std::string(kOpenDialog) + "at 200 key e0\nat 210 key c1\nat 220 type .fnt\n" + kConfirm;
  for (const std::string& name : {utf8, cp1251}) {
    // The program's directory: font16, the name alone in fonts/, and beside font16, where the
    // preview opens a listed name.
    const std::filesystem::path program = dir_ / ("program-" + std::to_string(name.size()));
    std::filesystem::create_directories(program / "fonts");
    std::filesystem::copy_file(FONTPICK_DEMO_DIR "/font16", program / "font16");
    test::write_file(program / "fonts" / name, sample);
    test::write_file(program / name, sample);
    for (const std::string& env : settings) {
      SCOPED_TRACE(env + ", name of " + std::to_string(name.size()) + " bytes");
      const Outcome picked = run(pick_first_row, "--pick", env, "out.txt", program.string());
      EXPECT_EQ(picked.status, 0) << picked.err;
      EXPECT_EQ(picked.err, "");
      ASSERT_EQ(picked.out, name + "\n");
      EXPECT_EQ(test::read_file(program / picked.out.substr(0, picked.out.size() - 1)), sample);
      const Outcome typed_name = run(typed, "--pick", env, "out.txt", program.string());
      EXPECT_EQ(typed_name.status, 0) << typed_name.err;
      EXPECT_EQ(typed_name.out, "\xE0\xC1.fnt\n");
    }
  }
  if (!missing.empty()) GTEST_SKIP() << "locales that could not be made (localedef):" << missing;
}

TEST_F(PickTest, AFailedWriteOfTheNameIsReported) {
  const Outcome r = run(std::string(kOpenDialog) + "at 200 type glyphs8.bmp\n" + kConfirm, "--pick",
                        "", "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("stdout"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace fp
