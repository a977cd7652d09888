// What the program tells the runtime about a frame, so that the frame's sleep may rest
// (platform/present/frame_rest.h) without changing what any frame shows.
#pragma once

#include <string_view>

namespace fp {

// The frame's picture changes by itself (with no input and no file changed) at the first
// frame whose timer_seconds() - since > after, and not before: a frame that reads the clock
// and says so may rest until then.
void note_change_after(double since, double after);

// The frame is about to look at the file name (a stat, an open): it rests only while the
// name's file can be watched, and a change to it ends the rest.
void note_file_look(std::string_view name);

}  // namespace fp
