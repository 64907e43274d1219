#pragma once
// The display text a field's format action gives its value, written on
// every widget of the field as the form-widget layer shows it.
class CFormModel;

namespace tavro {

// False when the field has no format action the formats recognise.
bool ShowFormattedValue(CFormModel &model, int n);
// Every field's.
void ShowFormattedValues(CFormModel &model);

}  // namespace tavro
