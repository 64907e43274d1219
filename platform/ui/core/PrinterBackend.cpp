#include "ui/core/PrinterBackend.h"

#include <algorithm>

namespace plat {
namespace {

// CUPS keeps queue names to 127 bytes.
constexpr size_t kMaxQueueName = 127;

}  // namespace

bool IsValidQueueName(const std::string &name) {
    if (name.empty() || name.size() > kMaxQueueName || name[0] == '-' || name[0] == '/') return false;
    if (std::count(name.begin(), name.end(), '/') > 1 || name.back() == '/') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > ' ' && u < 0x7F && c != '#' && c != '\\' && c != '\'' && c != '"';
    });
}

std::vector<std::string> LpArguments(const PrintJobOptions &options, const std::string &file) {
    std::vector<std::string> args;
    if (!options.printer.empty()) args.insert(args.end(), {"-d", options.printer});
    args.insert(args.end(), {"-n", std::to_string(std::max(1, options.copies))});
    if (!options.documentName.empty()) args.insert(args.end(), {"-t", options.documentName});
    args.insert(args.end(), {"-o", options.collate ? "collate=true" : "collate=false"});
    const char *sides = options.duplex == DuplexLongEdge    ? "sides=two-sided-long-edge"
                        : options.duplex == DuplexShortEdge ? "sides=two-sided-short-edge"
                                                            : "sides=one-sided";
    args.insert(args.end(), {"-o", sides});
    if (!options.color) args.insert(args.end(), {"-o", "print-color-mode=monochrome"});
    // The file after "--", so no name can pass for an option.
    args.insert(args.end(), {"--", file});
    return args;
}

}  // namespace plat
