#pragma once
// A document written from its bytes into a temporary folder of its own and
// opened there for editing, with the built-in font tables set up. Header
// only: its users link the writer.
#include <memory>
#include <string>

#include "content/font/BuiltinFontTables.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"

namespace tavro::test {

struct EditedCopy {
    explicit EditedCopy(const std::string &pdf) {
        InitBuiltinFontTables();
        path = dir.writeFile("in.pdf", pdf);
        edit = OpenForEdit(path, nullptr, dir.path().c_str());
    }
    TempDir dir;
    std::string path;
    std::unique_ptr<EditSession> edit;
};

}  // namespace tavro::test
