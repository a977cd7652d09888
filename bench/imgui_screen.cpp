/*
 * Builds the peer's picture from one Screen that lives from frame to frame. The names are read
 * from the directory by a separate call, and each draw reads that state and writes it back. A
 * toolbar click sets the dialog flag, which opens the modal, and the modal's buttons or Escape
 * clear it again; a click on a name replaces the typed text.
 */
#include "imgui_screen.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

#include "imgui.h"

namespace fp::peer {

std::vector<std::string> font_names() {
  std::vector<std::string> names;
  DIR* dir = opendir("fonts");
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    // Past 100 names the loop still reads the directory to its end but adds nothing.
    if (entry->d_name[0] == '.' || names.size() >= 100) continue;
    struct stat st {};
    const std::string path = std::string("fonts/") + entry->d_name;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

void draw(Screen& s) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
  ImGui::Begin("screen", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::SetCursorPos(ImVec2(0, 0));
  if (ImGui::Button("Open", ImVec2(72, 20))) s.dialog = true;
  ImGui::SameLine(0, 0);
  if (ImGui::Button("Save", ImVec2(88, 20))) s.dialog = true;
  // Tested after both buttons, so a click opens the modal within the same call; while it is open,
  // the popup is not opened again.
  if (s.dialog && !ImGui::IsPopupOpen("file")) {
    ImGui::OpenPopup("file");
    s.focus_text = true;
  }
  ImGui::SetNextWindowPos(ImVec2(20, 60));
  ImGui::SetNextWindowSize(ImVec2(600, 400));
  if (ImGui::BeginPopupModal(
          "file", nullptr,
          ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    if (ImGui::BeginListBox("##names", ImVec2(400, 300))) {
      for (int i = 0; i < static_cast<int>(s.names.size()); ++i) {
        if (ImGui::Selectable(s.names[i].c_str(), s.selected == i)) {
          s.selected = i;
          std::snprintf(s.text, sizeof s.text, "%s", s.names[i].c_str());
        }
      }
      ImGui::EndListBox();
    }
    if (s.focus_text) {
      ImGui::SetKeyboardFocusHere();
      s.focus_text = false;
    }
    ImGui::SetNextItemWidth(400);
    ImGui::InputText("##text", s.text, sizeof s.text);
    bool close = ImGui::Button("Open##confirm", ImVec2(80, 16));
    // The button call stands left of the || so that Cancel is still drawn in the frame where Open
    // is clicked.
    close = ImGui::Button("Cancel", ImVec2(80, 16)) || close;
    if (close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
      // Cleared together with the popup: left true, the flag would reopen it on the next frame.
      s.dialog = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  ImGui::End();
}

}  // namespace fp::peer
