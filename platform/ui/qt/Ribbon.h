#pragma once
// The ribbon: a quick-access bar, the File button with its backstage, a
// row of tabs (with controls at its right end and the minimise button),
// and for the current tab its groups of controls. Every control reports
// its command id to one handler; one update hook sets every control's
// enabled and checked state.
#include "ui/qt/RibbonBackstage.h"
#include "ui/qt/RibbonGallery.h"
#include "ui/qt/RibbonGalleryCombo.h"
#include "ui/qt/RibbonIcons.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace plat {

// What one use of a control says: its id, and for lists, galleries, boxes
// and sliders the item, value or text.
struct CommandEvent {
    int id = 0;
    int index = -1;  // combo or gallery item, -1 for none
    int value = 0;   // spin, slider, toggle (0 or 1), gallery item value
    QString text;    // combo or edit text
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

using CommandHandler = std::function<void(const CommandEvent &event)>;
using CommandUpdateHook = std::function<void(int id, CommandState &state)>;

enum class ButtonSize { Large, Small };
enum class ButtonKind {
    Push,
    Toggle,  // stays down while checked
    Popup,   // opens its menu; always enabled
    Split,   // runs its command, its arrow opens the menu
};

class Ribbon;

class RibbonGroup : public QFrame {
public:
    RibbonGroup(Ribbon *ribbon, int id, const QString &caption, QWidget *parent);
    int id() const { return id_; }
    QString caption() const;

    QToolButton *addButton(int id, const QString &caption, ButtonSize size = ButtonSize::Large,
                           ButtonKind kind = ButtonKind::Push, bool iconOnly = false);
    // An entry of a popup or split button's menu.
    QAction *addMenuItem(QToolButton *button, int id, const QString &caption, bool checkable = false);
    // A gallery inside a popup or split button's menu; a pick closes the menu.
    RibbonGallery *addMenuGallery(QToolButton *button, int id, QSize itemSize, int columns);
    // Widths are pixels at 96 dots per inch, scaled to the screen's.
    QComboBox *addComboBox(int id, bool editable, int width);
    // An editable box whose drop-down is a gallery of popupSize; a pick and
    // Return both report the box's text.
    RibbonGalleryCombo *addGalleryCombo(int id, int width, int itemHeight, QSize popupSize);
    QLineEdit *addEdit(int id, int width);
    QSpinBox *addSpinBox(int id, int minimum, int maximum, int width);
    QSlider *addSlider(int id, int minimum, int maximum, int width);
    QLabel *addLabel(int id, const QString &text, int width);
    QCheckBox *addCheckBox(int id, const QString &caption);
    // A gallery in the group showing `rows` rows; its button opens all items in a popup.
    RibbonGallery *addGallery(int id, QSize itemSize, int columns, int rows);
    // The next control starts a new visual group (a separator before it).
    void beginGroup();
    // The small button at the caption's right end.
    QToolButton *setLauncher(int id);

    // A collapsed group shows one button, captioned as the group, whose
    // pop-up holds the group's controls (the tab collapses groups that
    // do not fit).
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return collapsed_; }
    QToolButton *collapsedButton() const { return collapsedButton_; }
    // The pop-up while it is open, else null.
    QWidget *openPopup() const;
    void closePopup();
    // Widths with the controls shown and collapsed.
    int expandedWidth() const;
    int collapsedWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addLarge(QWidget *w);
    void addSmall(QWidget *w);
    void showPopup();
    // Back from the pop-up into the group.
    void restoreBody();
    int frameExtra() const;

    Ribbon *ribbon_;
    int id_;
    QVBoxLayout *outer_;
    QWidget *bodyWidget_;
    QToolButton *collapsedButton_;
    QFrame *popup_ = nullptr;
    bool collapsed_ = false;
    QLabel *caption_;
    QHBoxLayout *body_;
    QVBoxLayout *column_ = nullptr;  // the column small controls fill, 3 a column
    int columnFill_ = 0;
    QHBoxLayout *captionRow_;
};

class RibbonTab : public QWidget {
public:
    // Makes a tab's groups and controls.
    using Builder = std::function<void(RibbonTab &tab)>;
    RibbonTab(Ribbon *ribbon, int id, QWidget *parent);
    int id() const { return id_; }
    RibbonGroup *addGroup(int id, const QString &caption);
    // The groups, made first when the tab's builder has not run yet.
    const std::vector<RibbonGroup *> &groups();
    // Runs the tab's builder once; a tab without one is always built.
    void build();
    bool isBuilt() const { return !builder_; }
    // Collapses groups from the right until the rest fit the width.
    void fitGroups();
    void closePopups();
    // The groups decide the width, not the window's minimum.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    friend class Ribbon;
    Ribbon *ribbon_;
    int id_;
    QHBoxLayout *row_;
    std::vector<RibbonGroup *> groups_;
    Builder builder_;
};

// The command id a ribbon control was made with; 0 for another object.
int ControlCommandId(const QObject *control);

class Ribbon : public QWidget {
public:
    explicit Ribbon(QWidget *parent = nullptr);
    ~Ribbon() override;

    RibbonTab *addTab(int id, const QString &caption);
    // A tab whose controls the builder makes when it is first selected (or
    // when a control is looked up): only its caption is made now.
    RibbonTab *addTab(int id, const QString &caption, RibbonTab::Builder builder);
    // Runs every builder that has not run yet.
    void buildTabs() const;
    int tabCount() const;
    RibbonTab *tab(int index) const;
    void setCurrentTab(int index);
    int currentTab() const;
    void setTabVisible(int id, bool visible);
    QTabBar *tabBar() const { return tabs_; }

    // A control at the right end of the tab row.
    QToolButton *addTabRowButton(int id, const QString &caption, bool iconOnly);

    // The File button opens the backstage of the ribbon's window.
    void setFileButton(const QString &caption, const QString &tooltip);
    // The ribbon's own texts in the program's language: the quick-access
    // customisation, minimising, and the backstage's back button.
    void setOwnTexts(const QString &customise, const QString &minimise, const QString &back);
    QToolButton *fileButton() const { return fileButton_; }
    // The older form: the File button opens this menu instead of the
    // backstage (null: the backstage again). The ribbon does not own it.
    void setFileMenu(QMenu *menu) { fileMenu_ = menu; }
    // Made on first use over the ribbon's window at that time.
    RibbonBackstage *backstage();
    // Fills the backstage when it is made (set before that): its pages and
    // commands cost nothing until the File button is first used.
    void setBackstageBuilder(std::function<void(RibbonBackstage &backstage)> builder) {
        backstageBuilder_ = std::move(builder);
    }
    bool isBackstageVisible() const { return backstage_ && backstage_->isOpen(); }

    // Quick-access commands: each offered one is listed in the customise
    // menu, and shown on the bar while checked there.
    void addQuickAccess(int id, const QString &caption, bool shown = true);
    void setQuickAccessShown(int id, bool shown);
    // Puts the listed commands first on the bar, in that order.
    void setQuickAccessOrder(const std::vector<int> &ids);
    // The shown commands in their order on the bar.
    std::vector<int> quickAccessShown() const;
    QToolButton *quickAccessButton(int id) const;
    QMenu *customiseMenu() const { return customiseMenu_; }

    void setMinimised(bool minimised);
    bool isMinimised() const { return minimised_; }

    void setCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }
    void setUpdateHook(CommandUpdateHook hook) { updateHook_ = std::move(hook); }
    // Asks the hook about every control now (the ribbon also does it by itself while shown).
    void updateCommands();

    RibbonIcons &icons() { return icons_; }
    // Puts the icons on every button again, after strips were added.
    void refreshIcons();

    // The first control with this id, or null (every tab built first).
    QWidget *control(int id) const;
    QAction *menuItem(int id) const;
    RibbonGallery *gallery(int id) const;

    // For the controls: report a use, and register for updates and icons.
    void fire(const CommandEvent &event);
    void registerControl(int id, QWidget *widget, bool updated);
    void registerAction(int id, QAction *action);
    void registerIcon(QToolButton *button, int id, int size);

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    struct Control {
        QPointer<QWidget> widget;
        bool updated;
    };
    QHBoxLayout *quickRow_;
    QToolButton *customise_;
    QMenu *customiseMenu_;
    QAction *customiseSection_;
    QString backText_;
    QAction *minimiseAction_;
    QToolButton *fileButton_;
    QTabBar *tabs_;
    QHBoxLayout *tabRowRight_;
    QToolButton *minimiseButton_;
    QStackedWidget *pages_;
    QTimer *updateTimer_;
    QPointer<RibbonBackstage> backstage_;
    std::function<void(RibbonBackstage &)> backstageBuilder_;
    QPointer<QMenu> fileMenu_;
    bool minimised_ = false;
    CommandHandler handler_;
    CommandUpdateHook updateHook_;
    RibbonIcons icons_;
    std::multimap<int, Control> controls_;
    std::multimap<int, QPointer<QAction>> actions_;
    std::vector<std::tuple<QPointer<QToolButton>, int, int>> iconed_;
    std::vector<std::pair<int, QAction *>> quickEntries_;  // customise menu entries by id
    std::map<int, QToolButton *> quickButtons_;
    std::vector<int> quickOrder_;  // the bar's buttons from the left
};

}  // namespace plat
