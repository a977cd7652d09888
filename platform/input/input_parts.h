// The runtime's input: the key queue, the reading made of what the back-end reported, and the
// recording of it.
#pragma once

#include <memory>

#include "platform/input/input_state.h"
#include "platform/input/key_queue.h"

namespace fp {

class InputRecorder;  // platform/input/input_recorder.h

struct InputParts {
  KeyQueue keys;
  InputState state;  // the pointer and what the back-end reported, turned into the reading
  // With --record: told about the input of every presentation step.
  std::unique_ptr<InputRecorder> recorder;
};

// The input of the one runtime of the process (platform/runtime_fwd.h).
InputParts& input_parts();

}  // namespace fp
