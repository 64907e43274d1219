# Turns a text file into a C++ source defining one function that answers
# its bytes: -DIN=file -DOUT=source -DFUNCTION=name (in namespace tavro)
# -DHEADER=the header that declares it.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT}.tmp
"// Generated from ${IN}; do not edit.\n"
"#include \"${HEADER}\"\n"
"namespace tavro {\n"
"namespace {\n"
"const char kText[] = {\n    ${bytes}'\\0'};\n"
"}\n"
"std::string_view ${FUNCTION}() { return std::string_view(kText, ${size}); }\n"
"}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
