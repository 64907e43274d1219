# Turns an "id<TAB>text" table into a C++ source with a sorted array,
# named kEnglishStrings unless SYMBOL names it (a table of its own).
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
  # Escape for a C++ string literal; the table keeps \n and \t as escapes.
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\\\\n" "\\n" text "${text}")
  string(REPLACE "\\\\t" "\\t" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "?" "\\?" text "${text}")
  string(APPEND body "    {${id}, \"${text}\"},\n")
endforeach()
file(WRITE ${OUT}.tmp
"// Generated from strings/en.tsv; do not edit.\n"
"#include \"tavro/ResourceStrings.h\"\n"
"namespace tavro {\n"
"extern const ResourceStringEntry ${SYMBOL}[];\n"
"const ResourceStringEntry ${SYMBOL}[] = {\n${body}    {0, nullptr}\n};\n"
"}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
