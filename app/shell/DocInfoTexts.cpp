#include "shell/DocInfoTexts.h"

#include <cstdio>
#include <cstdlib>

#include "shell/ShellStrings.h"

namespace tavro {

namespace {

// A PDF date needs more than this many characters to be read.
constexpr size_t kShortestDate = 15;
// The copy the fields are read from.
constexpr size_t kDateCopyChars = 100;
constexpr int kHoursPerHalfDay = 12;
constexpr double kBytesPerKilobyte = 1024.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerInch = 25.4;

// Permission bits of the standard security.
constexpr int32_t kPermPrint = 0x4, kPermModify = 0x8, kPermCopy = 0x10, kPermAnnotate = 0x20, kPermFillForms = 0x100,
                  kPermAccessibility = 0x200, kPermAssemble = 0x400;

// The decimal number of characters [from, from + count) (1-based) of the
// text; what is missing reads as nothing.
int Field(const std::string &text, size_t from, size_t count) {
    if (from - 1 >= text.size()) return 0;
    return std::atoi(text.substr(from - 1, count).c_str());
}

std::string Allowed(bool allowed) { return ShellString(allowed ? kDocStrAllowed : kDocStrNotAllowed); }

std::string YesNo(bool yes) {
    const std::string both = ShellString(kDocStrYesNo);
    const size_t bar = both.find('|');
    if (bar == std::string::npos) return yes ? both : std::string();
    return yes ? both.substr(0, bar) : both.substr(bar + 1);
}

std::string CipherName(int cipher) {
    switch (cipher) {
        case 0: return "128-bit RC4";
        case 1: return "128-bit AES";
        case 2: return "256-bit AES";
        default: return "Unknown";
    }
}

}  // namespace

std::string FormatPdfDate(const std::string &text) {
    if (text.size() <= kShortestDate || text.compare(0, 2, "D:") != 0 || text[2] < '0' || text[2] > '9') return text;
    const std::string copy = text.substr(0, kDateCopyChars);
    const int year = Field(copy, 3, 4), month = Field(copy, 7, 2), day = Field(copy, 9, 2);
    const int hour = Field(copy, 11, 2), minute = Field(copy, 13, 2), second = Field(copy, 15, 2);
    const std::string half = ShellString(hour < kHoursPerHalfDay ? kDocStrAm : kDocStrPm);
    const int shownHour = hour % kHoursPerHalfDay == 0 ? kHoursPerHalfDay : hour % kHoursPerHalfDay;
    char out[128];
    std::snprintf(out, sizeof out, "%4d/%02d/%02d %s %02d:%02d:%02d", year, month, day, half.c_str(), shownHour, minute,
                  second);
    return out;
}

std::string GroupThousands(const std::string &digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string FileSizeText(const std::string &lengthText) {
    const double kilobytes = double(std::strtoll(lengthText.c_str(), nullptr, 10)) / kBytesPerKilobyte;
    char amount[64];
    if (kilobytes < kBytesPerKilobyte)
        std::snprintf(amount, sizeof amount, "%.2f KB", kilobytes);
    else
        std::snprintf(amount, sizeof amount, "%.2f MB", kilobytes / kBytesPerKilobyte);
    return std::string(amount) + " (" + GroupThousands(lengthText) + " " + ShellString(kDocStrBytes) + ")";
}

std::string PageSizeText(const double box[4]) {
    const double width = (box[2] - box[0]) / kPointsPerInch, height = (box[3] - box[1]) / kPointsPerInch;
    char out[128];
    std::snprintf(out, sizeof out, "%.1f x %.1f mm (%.2f x %.2f in)", width * kMillimetresPerInch,
                  height * kMillimetresPerInch, width, height);
    return out;
}

std::vector<DocInfoRow> SecurityRows(const SecurityFacts &f) {
    std::vector<DocInfoRow> rows;
    if (!f.encrypted) {
        rows.push_back({kDocStrSecurityMethods, kDocStrSecurityMethods + 1, ShellString(kDocStrNoSecurity)});
        return rows;
    }
    rows.push_back({kDocStrSecurityMethods, kDocStrSecurityMethods + 1, f.methodText});
    if (!f.standard) return rows;
    const int32_t p = f.permissions;
    auto detail = [&](int caption, int description, std::string value) {
        rows.push_back({caption, description, std::move(value), true});
    };
    detail(kDocStrOpenPassword, 0, YesNo(f.openPassword));
    detail(kDocStrPermissionsPassword, 0, YesNo(f.permissionsPassword));
    detail(kDocStrAlgorithm, 0, CipherName(f.cipher));
    detail(kDocStrPrint, kDocStrPrint + 1, Allowed((p & kPermPrint) != 0));
    detail(kDocStrChange, 0, Allowed((p & kPermModify) != 0));
    detail(kDocStrCopy, kDocStrCopy + 1, Allowed((p & kPermCopy) != 0));
    detail(kDocStrAnnotations, kDocStrAnnotations + 1, Allowed((p & kPermAnnotate) != 0));
    detail(kDocStrFillForms, 0, Allowed((p & kPermAnnotate) || (f.revision > 2 && (p & kPermFillForms))));
    if (f.revision > 2) {
        detail(kDocStrAccessibility, kDocStrAccessibility + 1, Allowed((p & kPermAccessibility) != 0));
        detail(kDocStrAssembly, kDocStrAssembly + 1, Allowed((p & kPermAssemble) != 0));
    }
    return rows;
}

std::vector<DocInfoRow> RestrictionRows(const SecurityFacts &f) {
    std::vector<DocInfoRow> rows;
    auto row = [&](int caption, int description, bool allowed) {
        rows.push_back({caption, description, Allowed(allowed)});
    };
    if (f.encrypted) {
        if (f.standard && f.ownerOpened) rows.push_back({kDocStrOwnerOk, 0, YesNo(true)});
        row(kDocStrPrint, kDocStrPrint + 1, f.okToPrint);
        row(kDocStrCopy, kDocStrCopy + 1, f.okToCopy);
        row(kDocStrAnnotations, kDocStrAnnotations + 1, f.okToAddNotes);
        row(kDocStrAssembly, kDocStrAssembly + 1, f.canModify);
    } else {
        for (int caption : {kDocStrPrint, kDocStrCopy, kDocStrAnnotations, kDocStrAssembly})
            row(caption, caption + 1, !f.signedFields);
    }
    // Accessibility follows its permission like its neighbours: always for
    // the owner and unencrypted documents, else bit 0x200 from revision 3
    // and the copy bit before.
    const bool accessible =
        !f.encrypted || f.ownerOpened || (f.permissions & (f.revision > 2 ? kPermAccessibility : kPermCopy)) != 0;
    row(kDocStrAccessibility, kDocStrAccessibility + 1, accessible);
    row(kDocStrFillForms, 0, !f.signedFields && f.okToFillForm);
    return rows;
}

std::string RowCaption(const DocInfoRow &row) {
    const std::string text = ShellString(row.caption);
    return row.description ? text : text.substr(0, text.find('\n'));
}

std::string RowDescription(const DocInfoRow &row) {
    if (row.description) return ShellString(row.description);
    const std::string text = ShellString(row.caption);
    const size_t at = text.find('\n');
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

}  // namespace tavro
