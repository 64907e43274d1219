#include "support/DataDirectory.h"

namespace tavro::test {

std::string WithDataDirectory(const std::string &pdf, const std::vector<std::string> &blocks,
                              const std::vector<std::string> &lines, const std::string &endLine) {
    const size_t at = pdf.rfind("startxref");
    std::string head = pdf.substr(0, at);
    std::vector<std::string> where;
    for (const std::string &block : blocks) {
        where.push_back(std::to_string(head.size()) + "," + std::to_string(block.size()));
        head += block;
    }
    head += "\n%%--BeginOfTavroReaderDataDirectory--%%\n";
    for (std::string line : lines) {
        for (size_t i = 0; i < where.size(); ++i) {
            const std::string mark = "{" + std::to_string(i) + "}";
            for (size_t p; (p = line.find(mark)) != std::string::npos;) line.replace(p, mark.size(), where[i]);
        }
        head += "%%" + line + "\n";
    }
    head += "%%--EndOfTavroReaderDataDirectory--%%" + endLine;
    return head + pdf.substr(at);
}

long DataBlockOffset(const std::string &file, const std::string &block) {
    const size_t p = file.find(block);
    return p == std::string::npos ? -1 : long(p);
}

}  // namespace tavro::test
