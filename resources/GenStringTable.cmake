# Turns an "id<TAB>text" table into a C++ source with a sorted array,
# named kEnglishStrings unless SYMBOL names it (a table of its own). With
# CHECK_ONLY the table's lines are only checked.
cmake_policy(SET CMP0057 NEW)
if(NOT SYMBOL)
  set(SYMBOL kEnglishStrings)
endif()
file(STRINGS ${IN} lines ENCODING UTF-8)
set(body "")
set(ids "")
foreach(line ${lines})
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "bad string table line: ${line}")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(text "${CMAKE_MATCH_2}")
  # One text an id: a second would leave one of two windows showing the
  # other's words.
  if(id IN_LIST ids)
    message(FATAL_ERROR "string ${id} is in ${IN} twice")
  endif()
  list(APPEND ids ${id})
  # Escape for a C++ string literal; the table keeps \n and \t as escapes.
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\\\\n" "\\n" text "${text}")
  string(REPLACE "\\\\t" "\\t" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "?" "\\?" text "${text}")
  string(APPEND body "    {${id}, \"${text}\"},\n")
endforeach()
if(CHECK_ONLY)
  return()
endif()
file(WRITE ${OUT}.tmp
"// Generated from strings/en.tsv; do not edit.\n"
"#include \"tavro/ResourceStrings.h\"\n"
"namespace tavro {\n"
"extern const ResourceStringEntry ${SYMBOL}[];\n"
"const ResourceStringEntry ${SYMBOL}[] = {\n${body}    {0, nullptr}\n};\n"
"}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
