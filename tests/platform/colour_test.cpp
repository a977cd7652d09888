#include "platform/draw/colour.h"

#include <gtest/gtest.h>

#include "platform/draw/screen_pixels.h"

namespace fp::testing {
namespace {

// Each name must index the default palette entry whose colour it names.
TEST(ColourNames, EachNameIndexesItsColourInTheDefaultPalette) {
  struct Case {
    const char* name;
    std::int32_t index;
    Rgb rgb;
  };
  const Case cases[] = {
      {"black", colour::black, {0, 0, 0}},
      {"blue", colour::blue, {0, 0, 170}},
      {"cyan", colour::cyan, {0, 170, 170}},
      {"red", colour::red, {170, 0, 0}},
      {"light_grey", colour::light_grey, {170, 170, 170}},
      {"light_blue", colour::light_blue, {85, 85, 255}},
      {"light_green", colour::light_green, {85, 255, 85}},
      {"light_cyan", colour::light_cyan, {85, 255, 255}},
      {"light_red", colour::light_red, {255, 85, 85}},
      {"white", colour::white, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.index, 0);
    ASSERT_LT(c.index, 16);  // all of them among the first 16 entries
    EXPECT_EQ(default_palette()[static_cast<std::size_t>(c.index)], c.rgb);
  }
}

}  // namespace
}  // namespace fp::testing
