# The browser build (and the Windows one) runs no tools of its own: the built-in glyphs and the
# demo directory come from a native build, under the same two targets tools/CMakeLists.txt
# provides.
set(FONTPICK_NATIVE_DIR "" CACHE PATH "A native build directory whose tools made the data")
if(NOT FONTPICK_NATIVE_DIR OR NOT EXISTS ${FONTPICK_NATIVE_DIR}/generated/builtin_glyphs.cpp)
  message(FATAL_ERROR "FONTPICK_NATIVE_DIR must name a native build that has made its data "
                      "(scripts/web and scripts/windows build one first)")
endif()

add_custom_command(
  OUTPUT ${FONTPICK_GENERATED_DIR}/builtin_glyphs.cpp
  COMMAND ${CMAKE_COMMAND} -E copy ${FONTPICK_NATIVE_DIR}/generated/builtin_glyphs.cpp
          ${FONTPICK_GENERATED_DIR}/builtin_glyphs.cpp
  DEPENDS ${FONTPICK_NATIVE_DIR}/generated/builtin_glyphs.cpp
  COMMENT "Taking the built-in glyphs from the native build"
  VERBATIM)
add_custom_target(builtin_glyphs DEPENDS ${FONTPICK_GENERATED_DIR}/builtin_glyphs.cpp)

# The demo directory is copied whole on every build: it is small, and a stale sample in the
# page's preloaded data would be worse than the copy.
add_custom_target(demo_data
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${FONTPICK_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${FONTPICK_NATIVE_DIR}/demo ${FONTPICK_DEMO_DIR}
  COMMENT "Taking the demo directory from the native build"
  VERBATIM)
