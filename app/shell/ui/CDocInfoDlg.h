#pragma once
// The document properties dialog: the information entries, facts about the
// file and the initial-view settings on the "Descriptions" tab, the
// security and the restrictions on the "Security" tab. OK writes changed
// texts and view settings as pending edits of the document's writer.
#include <QString>
#include <functional>
#include <memory>

#include "shell/DocInfoTexts.h"
#include "shell/DocViewEntries.h"
#include "shell/ui/CXTPStyleDialog.h"

class CPDFBook;

namespace plat {
class PropertyGrid;
class PropertyItem;
}  // namespace plat

namespace tavro {

class PropertyTabs;

class CDocInfoDlg : public CXTPStyleDialog {
public:
    static constexpr int kDescriptionsGridId = 34001, kSecurityGridId = 34000;

    explicit CDocInfoDlg(QWidget *parent = nullptr);
    ~CDocInfoDlg() override;

    CPDFBook *m_book = nullptr;
    int m_initialTab = 0;
    // Runs after OK wrote view settings: the view shows the document anew
    // (the frame queues the view's Refresh command).
    std::function<void()> m_refreshView;

    // Builds the grids now (showing the dialog does it otherwise).
    bool OnInitDialog() override;
    int SetTheme(int theme, int ignored) override;

    PropertyTabs &tabs() const { return *tabs_; }
    plat::PropertyGrid *descriptions() const;
    plat::PropertyGrid *security() const;
    // What the security categories were built from.
    const SecurityFacts &securityFacts() const { return facts_; }

    // The item whose tag is given, searched depth first.
    static plat::PropertyItem *FindItemByTag(const plat::PropertyGrid &grid, const QString &tag);

protected:
    void ApplyControlTheme() override;
    void accept() override;

private:
    void BuildInformation();
    void BuildAboutPdf();
    void BuildDisplay();
    void BuildSecurity();
    void OnViewItemChanged(const plat::PropertyItem &item);
    void OnOK();
    bool WriteInfoTexts();
    bool WriteViewSettings();
    SecurityFacts GatherSecurityFacts();

    std::unique_ptr<PropertyTabs> tabs_;
    bool built_ = false;
    SecurityFacts facts_;
    DocViewEntries shownView_;
    // The information texts as the dialog opened, by key.
    struct InfoItem {
        const char *key;
        plat::PropertyItem *item;
        QString shown;
    };
    std::vector<InfoItem> infoItems_;
};

}  // namespace tavro
