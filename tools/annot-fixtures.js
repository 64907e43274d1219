// A page with one annotation of every kind mutool makes, each with the
// appearance mutool builds for it, for the annotation editing tests:
//   mutool run tools/annot-fixtures.js OUT.pdf
// Boxes are in mutool's page space (origin at the top left).
var out = scriptArgs[0];
var doc = new PDFDocument();
doc.insertPage(-1, doc.addPage([ 0, 0, 612, 792 ], 0, null, ""));
var page = doc.loadPage(0);

function make(kind, rect, color, extra) {
    var a = page.createAnnotation(kind);
    if (rect) a.setRect(rect);
    if (color) a.setColor(color);
    a.setContents(kind + " made by mutool");
    if (extra) extra(a);
    a.update();
    return a;
}

var quad = function(x0, y0, x1, y1) { return [ x0, y0, x1, y0, x0, y1, x1, y1 ]; };
make("Text", [ 40, 40, 60, 60 ], [ 1, 1, 0 ]);
make("FreeText", [ 80, 40, 260, 80 ], null, function(a) { a.setDefaultAppearance("Helv", 12, [ 0, 0, 1 ]); });
make("Line", null, [ 1, 0, 0 ], function(a) {
    a.setLine([ 300, 60 ], [ 500, 90 ]);
    a.setBorder(3);
});
make("Square", [ 40, 120, 160, 200 ], [ 0, 0.6, 0 ], function(a) {
    a.setInteriorColor([ 0.8, 1, 0.8 ]);
    a.setBorder(4);
});
make("Circle", [ 200, 120, 320, 200 ], [ 0, 0, 1 ], function(a) { a.setBorder(2); });
make("Polygon", null, [ 0.5, 0, 0.5 ], function(a) {
    a.setVertices([ [ 360, 120 ], [ 460, 130 ], [ 420, 200 ] ]);
    a.setBorder(2);
});
make("PolyLine", null, [ 0, 0.5, 0.5 ], function(a) {
    a.setVertices([ [ 480, 120 ], [ 560, 150 ], [ 500, 200 ] ]);
    a.setBorder(2);
});
make("Highlight", null, [ 1, 1, 0 ], function(a) { a.setQuadPoints([ quad(40, 240, 200, 260) ]); });
make("Underline", null, [ 0, 0, 1 ], function(a) { a.setQuadPoints([ quad(240, 240, 400, 260) ]); });
make("Squiggly", null, [ 1, 0, 0 ], function(a) { a.setQuadPoints([ quad(40, 290, 200, 310) ]); });
make("StrikeOut", null, [ 1, 0, 0 ], function(a) { a.setQuadPoints([ quad(240, 290, 400, 310) ]); });
make("Ink", null, [ 0, 0, 0 ], function(a) {
    a.setInkList([ [ [ 40, 350 ], [ 80, 400 ], [ 120, 360 ], [ 160, 420 ] ] ]);
    a.setBorder(2);
});
make("Stamp", [ 240, 340, 400, 400 ], null, function(a) { a.setIcon("Approved"); });
make("Caret", [ 440, 350, 460, 370 ], [ 0, 0, 1 ]);
make("Redact", [ 40, 460, 200, 500 ]);
doc.save(out, "");
