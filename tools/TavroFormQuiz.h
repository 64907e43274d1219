#pragma once
// tavro-form's quiz commands:
//   tavro-form PDF -o OUT.pdf --grade QUIZ       checks the quiz and writes
//                                                its score text (printed)
//   tavro-form PDF -o OUT.pdf --reset-quiz QUIZ  clears its values, the
//                                                score included (the score
//                                                text, now empty, printed)

namespace tavro {

// The tool's exit code, -1 when the arguments are not a quiz command.
int RunFormQuizTool(int argc, char **argv);

}  // namespace tavro
