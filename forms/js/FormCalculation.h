#pragma once
// The calculation order of a form, run as the form-widget layer runs it
// after a field's value changed.
#include <string>

class CFormModel;

namespace tavro {

// Runs the calculation script ("C" JavaScript action, when not empty) of
// every field of the form's calculation order, in order, with the changed
// field as the event's source, in the registered document uid (selected
// and unlocked around each). Answers the number of scripts run.
int RunCalculationOrder(CFormModel &model, const std::u16string &uid, const std::u16string &source);

}  // namespace tavro
