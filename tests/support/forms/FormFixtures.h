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

}  // namespace tavro::test
