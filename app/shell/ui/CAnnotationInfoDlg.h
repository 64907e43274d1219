#pragma once
// The annotation properties dialog: the appearance of one annotation model
// on the "Display" tab and its identity and times on the "General" tab, as
// AnnotPropertyModel lists them. Given the model, OK writes the edited
// values into it; given only the property model (through the dialog seam),
// OK leaves the edited values in it for the caller.
#include <QString>
#include <memory>

#include "annotations/model/AnnotPropertyModel.h"
#include "shell/ui/CXTPStyleDialog.h"

class CTavroAnnotation;
class QCheckBox;

namespace plat {
class PropertyGrid;
class PropertyItem;
}  // namespace plat

namespace tavro {

class PropertyTabs;
class TalkService;

class CAnnotationInfoDlg : public CXTPStyleDialog {
public:
    static constexpr int kDisplayGridId = 34000, kGeneralGridId = 34001;

    explicit CAnnotationInfoDlg(QWidget *parent = nullptr);
    ~CAnnotationInfoDlg() override;

    // Set before the dialog runs.
    CTavroAnnotation *m_annotation = nullptr;
    int m_readOnly = 0;
    TalkService *m_talkClient = nullptr;
    // Whether file attachments are edited as annotations (no embedded-file
    // layer takes them).
    bool m_fileAttachmentsEditable = true;
    // Read after it returns.
    int m_changed = 0;
    int m_setAsDefault = 0;

    // In place of m_annotation: the items to show, the name in the title
    // and the "Category" row's text.
    void SetPropertyModel(std::unique_ptr<AnnotPropertyModel> model, QString title, QString category);
    const AnnotPropertyModel *propertyModel() const { return model_.get(); }

    // Builds the grids now (showing the dialog does it otherwise).
    bool OnInitDialog() override;
    int SetTheme(int theme, int ignored) override;

    PropertyTabs &tabs() const { return *tabs_; }
    plat::PropertyGrid *displayGrid() const;
    plat::PropertyGrid *generalGrid() const;
    QCheckBox *defaultBox() const { return default_; }

    // The annotation's name in the title ("Rectangle", "Zoom Box", ...).
    static QString AnnotationName(const CTavroAnnotation &model, bool withToggleLayer);

protected:
    void ApplyControlTheme() override;
    void accept() override;

private:
    void BuildGrid(plat::PropertyGrid &grid, const std::vector<AnnotPropertyGroup> &groups);
    void OnOK();

    std::unique_ptr<PropertyTabs> tabs_;
    QCheckBox *default_ = nullptr;
    bool built_ = false;
    // The shown values, read back by item id on OK.
    std::unique_ptr<AnnotPropertyModel> model_;
    QString title_, category_;
};

}  // namespace tavro
