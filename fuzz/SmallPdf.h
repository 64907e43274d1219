#pragma once
// A small PDF file of the objects given (numbered 1..n, object 1 the
// catalog) with its cross-reference table, for fuzz targets that build a
// document around fuzzed entries.
#include <cstdio>
#include <string>
#include <vector>

namespace tavro::fuzz {

// A file of the objects 1..n with its cross-reference table.
inline std::string SmallPdf(const std::vector<std::string> &objects) {
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t o : offsets) {
        snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace tavro::fuzz
