#pragma once
// Whole rewrites of a PDF file into another, or onto itself: the writer
// replaces the target by rename, so a failed write leaves it as it was.
#include <memory>
#include <string>

class EngineDocument;
class XTavroWriter;

namespace tavro {

enum RewriteResult : int {
    kRewriteDone = 0,
    kRewriteCannotOpen = 1,
    // Encrypted, and not opened with its permissions password.
    kRewriteNeedsOwnerPassword = 2,
    kRewriteEncrypted = 3,  // compaction of an encrypted file
    kRewriteNoPassword = 4,
    kRewriteWriteFailed = 5,
};

// The file on an engine document of its own, opened with password when
// not empty; null when it does not open.
std::unique_ptr<EngineDocument> OpenRewriteSource(const std::string &path, const std::string &password);
// The writer's whole document to target: kRewriteDone or kRewriteWriteFailed.
int WriteRewrite(XTavroWriter &writer, const std::string &target);

// The source written whole with only the objects it reaches, in object
// streams with a cross-reference stream, numbers kept; other programs'
// PieceInfo entries and page-level XMP metadata dropped.
int SaveCompactedFile(const std::string &source, const std::string &target);

}  // namespace tavro
