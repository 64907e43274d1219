#pragma once
// tavro-annot's annotation-list options: "FILE --pane-tree MODE" prints the
// annotation pane's tree (MODE page, date, author, type or 1..4) as the
// pane builds it, a tab a level; "IN -o OUT --reply PAGE INDEX TEXT" adds
// a reply with that text to the annotation (or reply) at INDEX of PAGE, and
// "IN -o OUT --delete-reply PAGE INDEX" deletes the reply at INDEX, each
// saved as an incremental update.
namespace tavro {

// The tool's exit code, or -1 when the arguments are none of these.
int RunAnnotPaneTool(int argc, char **argv);

}  // namespace tavro
