#include "widgets/file_dialog.h"

#include <gtest/gtest.h>

#include <optional>

#include "files/cp1251.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "support.h"
#include "widgets/program_state.h"

namespace fp {
namespace {

// What the dialog returns, and so what the main loop keeps in g_chosen_name, when its first
// frame sees the given mouse and key. No "fonts" here: the dialog works without one.
TEST(FileDialogTest, ClosingChecksRunConfirmCancelEscAndTheLastOneWins) {
  struct Case {
    const char* what;
    MouseState mouse;
    bool esc;
    std::string result;
  };
  const Case cases[] = {
      {"confirm", {530, 415, 0, 1, 0}, false, kConfirmResult},
      {"confirm on its last pixel", {599, 425, 0, 1, 0}, false, kConfirmResult},
      {"confirm and Esc in one frame", {530, 415, 0, 1, 0}, true, ""},
      {"cancel", {530, 435, 0, 1, 0}, false, ""},
      {"Esc", {300, 75, 0, 0, 0}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::ChangeDir cd(dir.path());
    reset_runtime(BackendKind::headless);
    open_screen(640, 480, 8, 1, true, 0);
    set_text_rows(std::nullopt, 30);
    reset_program_state();
    g_chosen_name = "before";
    runtime().mouse = c.mouse;
    if (c.esc) runtime().keys.push("\x1b");
    g_chosen_name = file_dialog(cp1251("Открыть"), cp1251("Открыть"));
    EXPECT_EQ(g_chosen_name, c.result);
    EXPECT_FALSE(runtime().view.active);    // closing resets the view ...
    EXPECT_FALSE(runtime().window.active);  // ... and the logical window
    reset_runtime();
  }
}

}  // namespace
}  // namespace fp
