// Stand-ins of the HWP and Office converter libraries, which are outside
// the system: built only for the tests, each writes a marker file naming
// what it was given and answers 1, or 0 when TAVRO_STANDIN_FAIL is set. Built without STANDIN_HWP and STANDIN_OFFICE it exports neither
// function.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[maybe_unused]] std::string Utf8(const char16_t *wide) {
    std::string out;
    // The tests' paths are ASCII.
    for (; wide && *wide; ++wide) out += char(*wide);
    return out;
}

[[maybe_unused]] int WriteMarker(const std::string &source, const std::string &target, const std::string &what) {
    if (getenv("TAVRO_STANDIN_FAIL")) return 0;
    FILE *f = fopen(target.c_str(), "wb");
    if (!f) return 0;
    fprintf(f, "%s from %s\n", what.c_str(), source.c_str());
    fclose(f);
    return 1;
}

}  // namespace

extern "C" {

#ifdef STANDIN_HWP
__attribute__((visibility("default"))) int pdf2hwpA(const char *pdf, const char *hwp, int, int) {
    return WriteMarker(pdf, hwp, "HWP");
}
#endif

#ifdef STANDIN_OFFICE
__attribute__((visibility("default"))) int pdf2OfficeW(const char16_t *pdf, const char16_t *office, int type, int first,
                                                       int last) {
    return WriteMarker(Utf8(pdf), Utf8(office),
                       "Office " + std::to_string(type) + " " + std::to_string(first) + "-" + std::to_string(last));
}
#endif
}
