#include "shell/ui/CPreferencesDlg.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "book/ViewerSettings.h"
#include "shell/AppViewSettings.h"
#include "shell/FrameInputs.h"
#include "shell/ShellStrings.h"
#include "shell/ui/CCustomItemSpin.h"
#include "ui/qt/PropertyGrid.h"
#include "ui/qt/QtColor.h"

namespace tavro {

namespace {

// Item captions by string number.
enum : int {
    kView = 3101,
    kBackground = 3103,
    kBackgroundColor = 3105,
    kPageMargin = 3107,
    kDisplayPage = 3109,
    kVolumeEffect = 3111,
    kGutter = 3113,
    kBookmarks = 3117,
    kBoldSmall = 3155,
    kArrowKeys = 3157,
    kScreenResolution = 3125,
    kUserResolution = 3127,
    kSystemResolution = 3129,
    kSlideshow = 3137,
    kTransitionTime = 3139,
    kRepeat = 3141,
    kInternational = 3161,
    kReadingDirection = 3163,
    kReadingOptions = 3165,
    kLanguage = 3166,
    kLanguageOptions = 3168,
    kPageLayout = 3172,
    kPageView = 3177,
    kPageViewOptions = 3179,
    kCover = 3174,
    kCoverOptions = 3176,
};
constexpr int kDialogCaption = 3100, kOkString = 4293, kCancelString = 4294;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kLowestDpi = 37, kFallbackDpi = 72;
// The dialog's size in pixels: 241 x 266 dialog units of a 9-point face,
// wider so that the captions show whole.
constexpr int kDialogWidth = 480, kDialogHeight = 432;
// Room the values keep beside the widest caption (the longest choices,
// "From left to right (Binding on the left)", fit).
constexpr int kValueColumnWidth = 280;
// The grid's frame, scroll bar and the dialog's margins together.
constexpr int kGridChrome = 60;

// A stored DWORD, or the value the loaders use when it is missing.
int Stored(const char *name, int missing) {
    int value = missing;
    return ReadSettingDword(name, &value) ? value : missing;
}

QString Text(const std::string &s) { return QString::fromStdString(s); }

QStringList Captions(const std::vector<std::string> &options) {
    QStringList list;
    for (const std::string &o : options) list << Text(o);
    return list;
}

QString ColorName(uint32_t c) { return plat::ToQColor(c).name(); }

uint32_t ColorOf(const QString &name) { return plat::ToColorRef(QColor(name)); }

int IndexOf(const std::vector<std::string> &options, const QString &value) {
    for (size_t i = 0; i < options.size(); ++i)
        if (Text(options[i]) == value) return int(i);
    return 0;
}

}  // namespace

QString CPreferencesDlg::Caption(int id) { return Text(ShellString(id)); }

CPreferencesDlg::CPreferencesDlg(QWidget *parent) : CXTPStyleDialog(parent, QStringLiteral("PreferencePropertyGrid")) {
    setWindowTitle(Caption(kDialogCaption));
    setObjectName(QStringLiteral("CPreferencesDlg"));
    resize(kDialogWidth, kDialogHeight);
    auto *layout = new QVBoxLayout(this);
    grid_ = new plat::PropertyGrid(this);
    grid_->setProperty("tavroCommandId", 34000);
    layout->addWidget(grid_, 1);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(Caption(kOkString));
    buttons_->button(QDialogButtonBox::Cancel)->setText(Caption(kCancelString));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);
    BuildItems();
}

CPreferencesDlg::~CPreferencesDlg() = default;

CCustomItemSpin *CPreferencesDlg::spin(const QString &caption) const {
    for (const auto &s : spins_)
        if (s->item().caption() == caption) return s.get();
    return nullptr;
}

bool CPreferencesDlg::OnInitDialog() { return CXTPStyleDialog::OnInitDialog(); }

void CPreferencesDlg::ApplyControlTheme() {
    // The grid takes the dialog's colours.
    grid_->setPalette(palette());
}

void CPreferencesDlg::BuildItems() {
    if (built_) return;
    built_ = true;
    // What the loaders hold when a value is missing.
    const ViewerSettingValues defaults;
    auto check = [&](int caption, const char *name, int missing) {
        grid_->addItem(Caption(caption), plat::PropertyKind::Check, Stored(name, missing) ? "1" : "0");
    };
    auto addSpin = [&](int caption, int value, int minimum, int maximum) {
        spins_.push_back(std::make_unique<CCustomItemSpin>(*grid_, Caption(caption), value, minimum, maximum));
    };
    auto combo = [&](int caption, const std::vector<std::string> &options, int index) {
        const QStringList captions = Captions(options);
        grid_->addItem(Caption(caption), plat::PropertyKind::Combo, captions.value(index, captions.value(0)))
            .setOptions(captions);
    };

    grid_->addCategory(Caption(kView));
    grid_->addSubCategory(Caption(kBackground));
    grid_->addItem(Caption(kBackgroundColor), plat::PropertyKind::Color,
                   ColorName(ReadBackgroundColor(ViewerSettingValues().BackdropColor())));
    addSpin(kPageMargin, Stored("PageMargin", defaults.PageMargin), CCustomItemSpin::kMinimum,
            CCustomItemSpin::kMaximum);
    grid_->addSubCategory(Caption(kDisplayPage));
    check(kVolumeEffect, "DrawVolumeEffect", defaults.DrawVolumeEffect);
    check(kGutter, "DrawCenterShadow", defaults.DrawCenterShadow);
    check(kBookmarks, "DrawBookmarkTags", defaults.DrawBookmarkTags);
    check(kBoldSmall, "BoldSmallGlyph", defaults.BoldSmallGlyph);
    check(kArrowKeys, "PageTurnByScroller", defaults.PageTurnByScroller);
    grid_->addSubCategory(Caption(kScreenResolution));
    addSpin(kUserResolution, Stored("DeviceResolution", int(defaults.DeviceResolution.load())),
            CCustomItemSpin::kResolutionMinimum, CCustomItemSpin::kResolutionMaximum);
    grid_->addItem(Caption(kSystemResolution), plat::PropertyKind::Check,
                   Stored("DeviceResolutionType", defaults.DeviceResolutionType) == 0 ? "1" : "0");

    grid_->addCategory(Caption(kSlideshow));
    addSpin(kTransitionTime, Stored("SlideShowInterval", defaults.SlideShowInterval) / kMillisecondsPerSecond,
            CCustomItemSpin::kMinimum, CCustomItemSpin::kMaximum);
    check(kRepeat, "SlideShowRepeat", defaults.SlideShowRepeat);

    grid_->addCategory(Caption(kInternational));
    readingOrders_ = SplitOptions(ShellString(kReadingOptions));
    if (!readingOrders_.empty()) readingOrders_.pop_back();  // "Based on document orientation" is not offered
    const int order = Stored("ReadingOrder", 0);
    combo(kReadingDirection, readingOrders_, order == 0 || order == 1 ? order : 0);
    languages_ = LanguageOptions(ShellString(kLanguageOptions));
    char lang[kLanguageBufferChars] = {};
    ReadSettingString("Lang", lang, sizeof lang);
    std::vector<std::string> languageCaptions;
    for (const LanguageOption &l : languages_) languageCaptions.push_back(l.caption);
    const bool fits = std::char_traits<char>::length(lang) + 1 < kLanguageBufferChars;
    combo(kLanguage, languageCaptions, fits ? LanguageOptionIndex(languages_, lang) : 0);

    grid_->addCategory(Caption(kPageLayout));
    viewModes_ = SplitOptions(ShellString(kPageViewOptions));
    if (!viewModes_.empty()) viewModes_.erase(viewModes_.begin());  // "According to the document"
    const int mode = Stored("DefaultViewMode", defaults.DefaultViewMode);
    combo(kPageView, viewModes_, mode >= 1 && mode <= 4 ? mode - 1 : 0);
    covers_ = SplitOptions(ShellString(kCoverOptions));
    if (!covers_.empty()) covers_.erase(covers_.begin());
    combo(kCover, covers_, Stored("StartAtLeft", defaults.StartAtLeft) == 1 ? 1 : 0);
    for (plat::PropertyItem *item : grid_->items()) shown_[item->caption()] = item->value();
    grid_->tree()->resizeColumnToContents(0);
    resize(std::max(width(), grid_->tree()->columnWidth(0) + kValueColumnWidth + kGridChrome), height());
}

void CPreferencesDlg::accept() {
    OnOK();
    CXTPStyleDialog::accept();
}

void CPreferencesDlg::OnOK() {
    auto checked = [&](int caption) { return grid_->value(Caption(caption)).value_or("0") == "1"; };
    auto changed = [&](int caption) {
        const std::optional<QString> now = grid_->value(Caption(caption));
        return now && *now != shown_[Caption(caption)];
    };
    for (plat::PropertyItem *item : grid_->items()) {
        const QString &caption = item->caption();
        // An item left as it was shown keeps its stored value (a shown value
        // is rounded, e.g. 2500 ms as 2 s, and missing values show the ones
        // in force); the resolution follows its check box too.
        const bool resolution = caption == Caption(kUserResolution) && changed(kSystemResolution);
        if (item->value() == shown_[caption] && !resolution) continue;
        const int number = int(LeadingInteger(item->value().toStdString()));
        const bool on = item->value() == "1";
        if (caption == Caption(kBackgroundColor) && item->kind() == plat::PropertyKind::Color)
            WriteBackgroundColor(ColorOf(item->value()));
        else if (caption == Caption(kPageMargin))
            WriteSettingDword("PageMargin", number);
        else if (caption == Caption(kVolumeEffect) && item->kind() == plat::PropertyKind::Check)
            WriteSettingDword("DrawVolumeEffect", on);
        else if (caption == Caption(kGutter) && item->kind() == plat::PropertyKind::Check)
            WriteSettingDword("DrawCenterShadow", on);
        else if (caption == Caption(kBookmarks) && item->kind() == plat::PropertyKind::Check)
            WriteSettingDword("DrawBookmarkTags", on);
        else if (caption == Caption(kBoldSmall) && item->kind() == plat::PropertyKind::Check)
            WriteSettingDword("BoldSmallGlyph", on);
        else if (caption == Caption(kArrowKeys) && item->kind() == plat::PropertyKind::Check)
            WriteSettingDword("PageTurnByScroller", on);
        else if (caption == Caption(kUserResolution)) {
            int dpi = number;
            if (checked(kSystemResolution)) {
                dpi = screen() ? int(screen()->logicalDotsPerInchX()) : kFallbackDpi;
                if (dpi < kLowestDpi) dpi = kFallbackDpi;
            }
            WriteSettingDword("DeviceResolution", dpi);
        } else if (caption == Caption(kSystemResolution) && item->kind() == plat::PropertyKind::Check)
            WriteSettingDword("DeviceResolutionType", on ? 0 : 1);
        else if (caption == Caption(kTransitionTime))
            WriteSettingDword("SlideShowInterval", number * kMillisecondsPerSecond);
        else if (caption == Caption(kRepeat) && item->kind() == plat::PropertyKind::Check)
            WriteSettingDword("SlideShowRepeat", on);
        else if (caption == Caption(kReadingDirection))
            WriteSettingDword("ReadingOrder", IndexOf(readingOrders_, item->value()));
        else if (caption == Caption(kLanguage)) {
            std::string code;
            for (const LanguageOption &l : languages_)
                if (Text(l.caption) == item->value()) code = l.code;
            WriteSettingString("Lang", code.c_str());
        } else if (caption == Caption(kPageView))
            WriteSettingDword("DefaultViewMode", IndexOf(viewModes_, item->value()) + 1);
        else if (caption == Caption(kCover))
            WriteSettingDword("StartAtLeft", IndexOf(covers_, item->value()) == 1 ? 1 : 0);
    }
    // The new values take effect, within the loaders' limits.
    ReadViewSettings();
    LoadAppViewSettings();
}

}  // namespace tavro
