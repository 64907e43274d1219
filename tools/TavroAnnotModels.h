#pragma once
// tavro-annot's model options over a book: "--models FILE [-p N]" prints
// the models loaded from the pages as an "Annotations" document; "IN -o OUT
// --create-models FILE.xml" creates each element's model as an annotation
// on its page and writes an incremental update; "IN --draw PAGE -r DPI -o
// OUT.png" draws the page's models over white.
namespace tavro {

// The tool's exit code, or -1 when the arguments are none of these.
int RunAnnotModelsTool(int argc, char **argv);

}  // namespace tavro
