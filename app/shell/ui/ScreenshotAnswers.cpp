#include "shell/ui/ScreenshotAnswers.h"

#include <cstdio>

namespace tavro {

plat::Answer AnswerFor(plat::Buttons buttons, bool yes) {
    using plat::Answer;
    using plat::Buttons;
    switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::OkCancel: return yes ? Answer::Ok : Answer::Cancel;
        case Buttons::AbortRetryIgnore: return yes ? Answer::Retry : Answer::Abort;
        case Buttons::YesNoCancel:
        case Buttons::YesNo: return yes ? Answer::Yes : Answer::No;
        case Buttons::RetryCancel: return yes ? Answer::Retry : Answer::Cancel;
    }
    return Answer::Cancel;
}

plat::Answer AnsweringPrompt::messageBox(const plat::MessageBoxRequest &request) {
    // The run's output says which boxes it answered.
    fprintf(stderr, "TavroReader: answered \"%s\" with %s\n", request.text.c_str(), yes_ ? "yes" : "no");
    return AnswerFor(request.buttons, yes_);
}

}  // namespace tavro
