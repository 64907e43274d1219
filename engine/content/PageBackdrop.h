#pragma once
// Whether drawing a page reads what lies under its paint as the page's own
// alpha rather than as the paper: a blend mode that gives another colour
// over the paper than over nothing, a soft mask, or a transparency group
// that is not isolated or is knockout, anywhere in the page's resources (its
// forms, patterns and Type 3 fonts, through their own) or in its
// annotations' appearances. A page without any of them is drawn straight
// onto the paper colour, with no alpha plane and no flatten pass.
// Multiply and Darken give the paint itself over white paper: only over
// another paper colour do they need the backdrop.
class DocPage;
class XRefTable;

bool PageNeedsBackdrop(DocPage *page, XRefTable *xref, bool whitePaper);
