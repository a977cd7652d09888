# The desktop entry, written from docs/fontpick.desktop.in for one installation prefix. Used when
# configuring, and again by `cmake --install --prefix` when the prefix is another one.

# <var> = value as one quoted argument of the Exec key. Inside the quotes ", `, $ and \ take a
# backslash; then every backslash is doubled, since the string escapes are undone before the
# quoting; % becomes %%, which is no field code.
function(fontpick_desktop_exec_argument var value)
  if(value MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The desktop entry cannot name \"${value}\": it holds a line break or tab")
  endif()
  string(REPLACE "\\" "\\\\\\\\" value "${value}")
  string(REPLACE "\"" "\\\\\"" value "${value}")
  string(REPLACE "`" "\\\\`" value "${value}")
  string(REPLACE "$" "\\\\$" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  set(${var} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Writes the entry to output for a program installed under prefix, bindir and datadir as
# GNUInstallDirs gives them (relative to prefix unless absolute).
function(fontpick_write_desktop_entry template output prefix bindir datadir)
  foreach(dir bindir datadir)
    if(NOT IS_ABSOLUTE "${${dir}}")
      set(${dir} "${prefix}/${${dir}}")
    endif()
  endforeach()
  fontpick_desktop_exec_argument(FONTPICK_EXEC_BIN "${bindir}/fontpick")
  fontpick_desktop_exec_argument(FONTPICK_EXEC_DEMO "${datadir}/fontpick/demo")
  configure_file("${template}" "${output}" @ONLY)
endfunction()
