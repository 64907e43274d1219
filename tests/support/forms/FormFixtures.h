#pragma once
// Form documents for the form model's tests, written with PdfBuilder.
#include <string>

namespace tavro::test {

// Two pages of fields, by full name (object numbers in brackets):
//   page 1: a.b [11] and a.c [12] under a [10]; name [13] (Tx, V "old");
//   color [14], a radio group of red [15] (on) and blue [16]; pick [20], a
//   combo box of [export, display] pairs and a single text, V "e2"; inh.kid
//   [24], a list box whose V, Ff and Opt come from inh [23]; sig1 [25]
//   (signed) and sig2 [26]; agree [28], a check box with CA "8"; go [29], a
//   push button; pw [31], a password field.
//   page 2: num [32] (an AFNumber_Format action; quiz entries stored as
//   the integer 5 and the real 5.0, a boolean stored as the integer 1) and
//   opt [33], a check box whose field has options.
//   Not a field of the model: hidden [21], which has no widget.
// The AcroForm [30] lists the calculation order [32].
std::string MakeFormFixture();

// An invoice of one page with text fields only and no scripts: qty1,
// price1, line1, qty2, price2, line2, subtotal, tax, total and date (a row
// each, 10-point Helvetica).
std::string MakeInvoiceFormFixture();

// A catalog and one page, no AcroForm.
std::string MakeNoFormFixture();

// Two pages of 300 x 300 points. Page 1 (object 3): t [10] a text field;
// hidden [11] (F Hidden) and noview [12] (F NoView) text fields; ro [13] a
// read-only push button; [14] a widget of no field; rotext [15] read-only
// text "abc"; ml [16] multiline "x"; cb [17] a check box with V /Yes; a
// radio group rg [18] of on [19] (on) and off [20]; rq [21] a required
// check box, on. Page 2 (object 4): last [22] a text field, maxLen 5.
std::string MakeWidgetLayerFixture();

// One page of 300 x 300 points: the pen field sign [10] over 100 x 40
// points at (100, 120), a read-only pen field ro [11] at (100, 40) and a
// text field t [12].
std::string MakePenFieldFixture();

// One page of 300 x 300 points for the text field editor: plain [10]
// (empty), pw [11] a password field, max [12] with MaxLen 5, rot [13] a
// multiline field turned 90 degrees holding "ab", a line feed and "cd",
// [14] a widget of no field with Contents (note), ml [15] an empty
// multiline field, ro [16] read-only "abc"; rot180 [17] and rot270 [18]
// hold the same text as rot, turned 180 and 270 degrees.
std::string MakeFieldEditorFixture();

// One page of 300 x 600 points for the choice editors, 10-point Helvetica
// rows of 11 points and no border colour: combo [20] of ("1", "One") and
// ("2", "Two") holding "2"; edit [21] an editable combo of One, Two and
// "Three?"; turned [22] a combo of 3 options whose MK R 270 turns it 90
// degrees clockwise against the page; low [23] a combo of 5 options near
// the page's bottom; many [24] a combo of 80 options in the middle; list
// [25] a single-selection list of 10 options a..j with room for 4 rows;
// multi [26] a multiple-selection list of the same 10 options, all shown;
// odd [27] a combo whose options are a number, a name and (ok); empty
// [28] a list without options.
std::string MakeChoiceFieldFixture();
// One page holding one combo [20] of n options "o0", "o1", ...
std::string MakeLargeComboFixture(int n);

}  // namespace tavro::test
