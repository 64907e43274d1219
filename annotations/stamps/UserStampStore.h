#pragma once
// The user's stamp collection: "UStamp.pdf" with one page per stamp added
// and the index "UStamp.xml" naming each stamp and its page, both in
// $XDG_DATA_HOME/TavroReader/<profile>/Stamp. Pages are only appended;
// deleting or reordering changes the index alone, and deleting the last
// stamp removes both files. Both files are replaced whole (a temporary
// file, then rename) under a lock file, so two instances never mix their
// writes and a failed write leaves the old files.
#include <string>
#include <vector>

// which 1: the index, anything else: the PDF. Empty when there is no data
// folder (neither XDG_DATA_HOME nor HOME is an absolute path) or it cannot
// be made.
std::string GetUserStampPath(int which);

// A one-page PDF of page `page` of source at target; nonzero on success.
int ExtractPdfPage(const char *source, const char *target, int page);

namespace tavro {

struct StampRecord {
    std::u16string name;
    std::u16string page;  // decimal text, as the index holds it
    std::u16string file;  // where the stamp came from; may be empty
};

class UserStampStore {
public:
    enum class State {
        Empty,       // no store yet: the next addition makes one
        Open,        // index and PDF read
        Unreadable,  // files there that do not read: left alone, nothing added
    };

    // folder: where the two files live (GetUserStampPath's folder).
    explicit UserStampStore(std::string folder);

    State Load();
    State state() const { return m_state; }
    const std::vector<StampRecord> &records() const { return m_records; }
    std::string pdfPath() const { return m_folder + "/UStamp.pdf"; }
    std::string indexPath() const { return m_folder + "/UStamp.xml"; }
    // What went wrong last, for the caller to show.
    const std::string &lastError() const { return m_error; }

    // Page `page` of a PDF file as a new stamp at the end of the list.
    bool AddFromPdf(const std::string &file, int page, const std::u16string &name);
    // An image file made into a page; the record names the image.
    bool AddFromImage(const std::string &image, const std::u16string &name);
    // The page already made from an image (a one-page PDF); the record
    // names the image.
    bool AddFromImagePage(const std::string &pagePdf, const std::string &image, const std::u16string &name);
    bool Delete(int index);
    // False for an empty name ("The name of the stamp was not entered.").
    bool Rename(int index, const std::u16string &name);
    bool MoveTop(int index);
    bool MoveBottom(int index);

private:
    bool addPage(const std::string &file, int page, const std::u16string &name, const std::u16string &recorded);
    bool saveIndex();
    bool fail(std::string what);

    std::string m_folder;
    State m_state = State::Empty;
    std::vector<StampRecord> m_records;
    std::string m_error;
};

}  // namespace tavro
