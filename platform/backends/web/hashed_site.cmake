# Writes the page as it is served (cmake -P, from the browser build's directory IN into OUT):
# every file the page fetches is named after its content (fontpick.js becomes
# fontpick.<10 hex digits>.js), so that a host's cache and the service worker's can keep it for
# ever, and a new build's page can only load the new build's files. fontpick.html, its index,
# the service worker and the manifest keep their names: they are what a visit asks for first.
# A name is rewritten where it is quoted in the page's own files, which name each file once.
# Arguments: IN, OUT, SW (the service worker's source), VERSION.
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(pairs "")

# Copies IN/name (or the text in the variable named second) to OUT under a name with its
# content's hash.
function(hashed name)
  if(ARGC GREATER 1)
    set(text "${${ARGV1}}")
    string(SHA256 hash "${text}")
  else()
    file(SHA256 ${IN}/${name} hash)
  endif()
  string(SUBSTRING ${hash} 0 10 short)
  string(REGEX REPLACE "^([^.]+)\\.(.+)$" "\\1.${short}.\\2" served ${name})
  if(ARGC GREATER 1)
    file(WRITE ${OUT}/${served} "${text}")
  else()
    file(COPY_FILE ${IN}/${name} ${OUT}/${served})
  endif()
  list(APPEND pairs "${name}=${served}")
  set(pairs "${pairs}" PARENT_SCOPE)
endfunction()

# Replaces each hashed file's quoted name in the variable named var by its served name.
function(rewritten var)
  set(text "${${var}}")
  foreach(pair IN LISTS pairs)
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 name)
    list(GET parts 1 served)
    string(REPLACE "'${name}'" "'${served}'" text "${text}")
    string(REPLACE "\"${name}\"" "\"${served}\"" text "${text}")
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

foreach(name fontpick.wasm fontpick.data fontpick-fonts.wasm fontpick-fonts.js
             fontpick-icon.png fontpick.css)
  hashed(${name})
endforeach()
# The data file's loader in fontpick.js carries a random package id (used only by a preload
# cache the page does not use), so that every build would get a new name for the same program:
# it is made from the data file's own hash instead.
file(READ ${IN}/fontpick.js loader)
file(SHA256 ${IN}/fontpick.data data_hash)
string(SUBSTRING ${data_hash} 0 32 id)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${id}\"" loader
       "${loader}")
hashed(fontpick.js loader)
# The page's script names the files above, so it is hashed once they are.
file(READ ${IN}/fontpick-page.js page)
rewritten(page)
hashed(fontpick-page.js page)

foreach(name fontpick.html fontpick.webmanifest)
  file(READ ${IN}/${name} text)
  rewritten(text)
  file(WRITE ${OUT}/${name} "${text}")
endforeach()
# The service worker's cache is named after the files it keeps: each build has its own.
file(READ ${SW} worker)
string(SHA256 build "${pairs}")
string(SUBSTRING ${build} 0 10 build)
string(REPLACE "@FONTPICK_WEB_BUILD@" "${VERSION}-${build}" worker "${worker}")
rewritten(worker)
file(WRITE ${OUT}/fontpick-sw.js "${worker}")
# A host that serves the directory's index shows the page.
file(WRITE ${OUT}/index.html
     "<!doctype html><meta charset=\"utf-8\"><title>fontpick</title>\n"
     "<meta http-equiv=\"refresh\" content=\"0; url=fontpick.html\">\n"
     "<a href=\"fontpick.html\">fontpick</a>\n")
