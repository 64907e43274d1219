#pragma once
// The icons of ribbon commands: cells of PNG strips registered with the
// command ids in strip order (0 marks an empty cell), and for a command no
// strip holds, a plain tile drawn here from the id.
#include <QIcon>
#include <QImage>
#include <QString>
#include <map>
#include <vector>

namespace plat {

class RibbonIcons {
public:
    // Cells are size x size pixels, left to right; false when the strip is
    // too short for the ids.
    bool addStrip(const QImage &strip, int size, const std::vector<int> &ids);
    // The same from a picture file, read when one of its icons is first
    // asked for; false when the file's header gives no picture long enough.
    bool addStripFile(const QString &path, int size, const std::vector<int> &ids);
    void clear() {
        cells_.clear();
        files_.clear();
    }
    bool has(int id, int size) const;
    // The strip's cell of that size, else one of another size scaled, else a drawn tile.
    QIcon icon(int id, int size) const;

private:
    struct Cell {
        QImage image;
        int strip;  // the order its strip was added in: a later strip's cell wins
    };
    struct StripFile {
        QString path;
        int size;
        std::vector<int> ids;
        int strip;
        bool read = false;
    };
    void putCells(const QImage &strip, int size, const std::vector<int> &ids, int order) const;
    // Reads the files not read yet that hold an icon of the id.
    void readFilesOf(int id) const;

    // Filled as files are read, from the const look-ups.
    mutable std::map<std::pair<int, int>, Cell> cells_;  // (id, size) -> cell
    mutable std::vector<StripFile> files_;
    int strips_ = 0;
};

// The strips of the program's Resource/Ribbon folder into icons: those of
// the basic set, or the full set's; the number of strips taken.
int LoadProgramStrips(RibbonIcons &icons, bool basic);
// A command's icon from the full set's strips (loaded once), for the
// dialogs and panes that show the ribbon's artwork.
QIcon ProgramIcon(int id, int size);

// The tile drawn for a command without artwork: a rounded square in a
// colour and with a mark that both follow from the id.
QImage DrawPlainIcon(int id, int size);

}  // namespace plat
