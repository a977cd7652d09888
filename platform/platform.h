// Every platform operation the program calls.
#pragma once

#include "platform/clock.h"
#include "platform/dir_listing.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/remembered_drawing.h"
#include "platform/screen.h"
#include "platform/types.h"
#include "platform/view.h"
