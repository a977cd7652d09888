# The include tree the tools compile with: their own folder and, of the program, only the
# header-only text tables of platform/text/ (code pages, UTF-8, the glyph block's layout). An
# include of anything else of the program is then not found, as for the core and back-ends.
function(fontpick_tools_include_tree out_var)
  set(tree ${CMAKE_BINARY_DIR}/include_tools)
  if(NOT EXISTS ${tree}/tools)
    file(MAKE_DIRECTORY ${tree}/platform)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tools ${tree}/tools SYMBOLIC)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform/text ${tree}/platform/text SYMBOLIC)
  endif()
  set(${out_var} ${tree} PARENT_SCOPE)
endfunction()
