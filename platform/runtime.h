// All state of the graphics runtime, in one object that tests can replace with a fresh one; it
// holds its parts by value, so drawing reaches them without a pointer between. The parts that
// drawing uses are DrawingParts (platform/draw/drawing_parts.h), which a unit that only draws
// includes instead of this header.
#pragma once

#include <memory>
#include <string>

#include "platform/draw/drawing_parts.h"
#include "platform/input/input_parts.h"
#include "platform/present/frame_rest.h"
#include "platform/runtime_fwd.h"
#include "platform/screen.h"
#include "platform/types.h"

namespace fp {

class Backend;   // platform/backend.h
struct Listing;  // platform/os/listing.h

struct Runtime : DrawingParts {
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  std::string backend_name;  // a name from backend_list(); empty: chosen as make_backend says
  std::unique_ptr<Backend> backend;  // set by open_screen
  std::string no_window_reason;      // why the last open_screen got no window; empty if it did
  std::string screen_description;    // what describe_screen was given last
  DisplayOptions display;            // how a window shows the screen

  // The program's frames: whether one may sleep on until its input moves.
  FrameRest frame_rest;

  InputParts input;

  std::unique_ptr<Listing> listing;
};

}  // namespace fp
