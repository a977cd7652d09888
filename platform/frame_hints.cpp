/*
 * Keeps a frame's earliest due change and its file looks in the shared rest record.
 */
#include "platform/frame_hints.h"

#include "platform/present/frame_rest.h"

namespace fp {

void note_change_after(double since, double after) {
  FrameRest& fr = frame_rest();
  // Of several, the one due first.
  if (fr.has_due && fr.due_since + fr.due_after <= since + after) return;
  // With 10 + 5 held, 12 + 1 replaces it.
  fr.has_due = true;
  fr.due_since = since;
  fr.due_after = after;
}

void note_file_look(std::string_view name) {
  frame_rest().files.before_look(name);
}

}  // namespace fp
