// Every platform operation the program calls.
#pragma once

#include "platform/clock.h"
#include "platform/frame_hints.h"
#include "platform/os/dir_listing.h"
#include "platform/draw/draw.h"
#include "platform/draw/image.h"
#include "platform/input/input.h"
#include "platform/draw/remembered_drawing.h"
#include "platform/screen.h"
#include "platform/types.h"
#include "platform/draw/view.h"
