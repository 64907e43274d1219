#include "shell/ui/fullscreen/CFullScreenTool.h"

#include <QCloseEvent>
#include <QTimer>

#include "base/Utf16.h"
#include "gdiplus/GpBitmap.h"
#include "shell/SkinConfig.h"
#include "shell/fullscreen/FullScreenToolText.h"
#include "shell/ui/CEditButton.h"
#include "shell/ui/SkinPainting.h"
#include "shell/ui/fullscreen/CFullScreenFrame.h"
#include "view/ViewConstants.h"

namespace {

using tavro::SkinRect;

// The built-in bar: background 358, hot and pushed looks 359 and 360.
constexpr int kBuiltInBackground = 358;
constexpr int kBuiltInHot = 359;
constexpr int kBuiltInPushed = 360;
// A clickable button is its area less these margins.
constexpr int kInsetX = 2, kInsetY = 3;

struct BuiltInArea {
    int command;
    SkinRect area;
};
constexpr BuiltInArea kBuiltInAreas[] = {
    {tavro::kCmdFirstPage, {10, 2, 45, 36}},  {tavro::kCmdPrevPage, {39, 2, 66, 36}},
    {tavro::kCmdPageBox, {70, 10, 150, 30}},  {tavro::kCmdNextPage, {154, 2, 181, 36}},
    {tavro::kCmdLastPage, {175, 2, 210, 36}},
};

std::string Utf8(const QString &text) { return text.toStdString(); }

// The page box: on focus it selects the page part of what it shows.
class PageBox : public tavro::CEditButton {
public:
    using CEditButton::CEditButton;

protected:
    void focusInEvent(QFocusEvent *event) override {
        m_lockSelection = true;  // the edit's own rule stays out
        CEditButton::focusInEvent(event);
        setSelection(0, tavro::PageBoxSelectionLength(text().toStdU16String()));
    }
};

}  // namespace

CFullScreenTool::CFullScreenTool(CFullScreenFrame *frame, std::string skinFile, int dockPosition)
    : CDialogSK(frame, Qt::Tool | Qt::FramelessWindowHint), frame_(frame), skinFile_(std::move(skinFile)),
      dockPosition_(dockPosition) {
    setObjectName(QStringLiteral("fullScreenToolBar"));
    if (std::unique_ptr<CIniFile> skin = OpenSkinConfig(skinFile_)) {
        dockPosition_ = skin->GetInt("View", "Docked", dockPosition_);
        anchorX_ = skin->GetInt("Buttons", "AnchorX", -1);
        anchorY_ = skin->GetInt("Buttons", "AnchorY", -1);
        align_ = skin->GetInt("Buttons", "Align", align_);
    }
    // A dialog is a window of its own unless told otherwise: a docked bar
    // is a child of the frame.
    if (!floating()) setWindowFlags(Qt::Widget);
    mapWindow_ = std::make_unique<tavro::QtImageMapWindow>(this, [frame](uint32_t message, uintptr_t id, intptr_t) {
        if (message == tavro::kCommandMessage) frame->RunCommand(int(id));
    });
    map_ = std::make_unique<CImageCommandMap>(mapWindow_.get());
    pageBox_ = new PageBox([frame](int command, tavro::CEditButton *) { frame->RunCommand(command); }, this);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->controlId = tavro::kPageBoxControl;
    pageBox_->m_commandId = tavro::kCmdGoToPage;
    LoadButtons();
    if (GetBitmap()) resize(BitmapWidth(), BitmapHeight());
    // Only a floating bar at the corner is see-through.
    if (dockPosition_ == 0 && !builtIn_) {
        if (std::unique_ptr<CIniFile> skin = OpenSkinConfig(skinFile_)) {
            const int transparency = std::clamp(skin->GetInt("View", "Transparency", 100), 0, 100);
            int r = 0, g = 0, b = 0;
            const std::string key = skin->GetString("View", "TransparentColor", "");
            const bool keyed = std::sscanf(key.c_str(), "%d,%d,%d", &r, &g, &b) == 3;
            if (transparency < 100 || keyed)
                SetTransparency(uint8_t(transparency * 255 / 100),
                                keyed ? tavro::SkinRgb(r, g, b) : tavro::SkinRgb(0, 255, 0), keyed);
        }
    }
}

CFullScreenTool::~CFullScreenTool() {
    closing_ = true;
    SetImageMap(nullptr);
}

CImageCommandButton *CFullScreenTool::Button(int command) const {
    return map_->FindButton(tavro::kCommandMessage, uintptr_t(command));
}

bool CFullScreenTool::hasTotalArea() const { return Button(tavro::kCmdTotalPage) != nullptr; }

void CFullScreenTool::LoadButtons() {
    SetImageMap(nullptr);
    map_->RemoveAll();
    map_->SetTarget(mapWindow_.get());
    builtIn_ = false;
    if (!skinFile_.empty())
        LoadSkinButtons(*map_, skinFile_,
                        [](const std::string &name) { return uintptr_t(tavro::ButtonCommandId(name)); });
    if (map_->GetCount() > 0) {
        SetBitmap(map_->TakeBackground());
    } else {
        builtIn_ = true;
        SetBitmapResource(kBuiltInBackground);
        map_->SetOverBitmap(tavro::LoadBuiltInSkinPicture(kBuiltInHot));
        map_->SetPushedBitmap(tavro::LoadBuiltInSkinPicture(kBuiltInPushed));
        SetTransparency(255, tavro::SkinRgb(0, 255, 0), true);
        for (const BuiltInArea &a : kBuiltInAreas) {
            const SkinRect r{a.area.left + kInsetX, a.area.top + kInsetY, a.area.right - kInsetX,
                             a.area.bottom - kInsetY};
            map_->AddButton(std::make_unique<CImageCommandButton>(a.command == tavro::kCmdPageBox ? a.area : r,
                                                                  mapWindow_.get(), tavro::kCommandMessage,
                                                                  uintptr_t(a.command)));
        }
    }
    if (CImageCommandButton *pageNo = Button(tavro::kCmdPageBox)) {
        pageNo->active = false;
        pageNo->SetText("1");
        pageBox_->setFrame(false);
        pageBox_->setText(QStringLiteral("1"));
        pageBox_->show();
    } else {
        pageBox_->hide();
    }
    for (int display : {int(tavro::kCmdTotalPage), int(tavro::kCmdZoomBox)})
        if (CImageCommandButton *b = Button(display)) b->active = false;
    if (CImageCommandButton *title = Button(tavro::kCmdBarTitle)) title->SetText(Utf8(frame_->windowTitle()));
    if (CImageCommandButton *logo = Button(tavro::kCmdSkinHome)) {
        // The logo has no hot or pushed look.
        logo->SetBitmap(LoadSkinLogo("FullScreen"));
        logo->hotPicture = logo->pushedPicture = nullptr;
    }
    for (int window : {int(tavro::kCmdMaximizeWindow), int(tavro::kCmdRestoreWindow)})
        if (CImageCommandButton *b = Button(window)) b->shown = false;
    SetImageMap(map_.get());
    PlacePageBox();
}

void CFullScreenTool::PlacePageBox() {
    CImageCommandButton *pageNo = Button(tavro::kCmdPageBox);
    if (!pageNo) return;
    const SkinRect r = pageNo->DrawnRect();
    pageBox_->setGeometry(r.left, r.top, r.width(), r.height());
    QFont font = pageBox_->font();
    font.setPixelSize(std::max(1, r.height() * 3 / 4));
    if (!pageNo->faceName.empty()) font.setFamily(QString::fromStdString(pageNo->faceName));
    font.setBold(pageNo->bold);
    font.setItalic(pageNo->italic);
    pageBox_->setFont(font);
    // The area shows through the box.
    pageBox_->setStyleSheet(QStringLiteral("background: white; padding: 0px;"));
}

void CFullScreenTool::LayoutButtons() {
    if (!GetBitmap()) return;
    // The anchor stays inside the picture: past it, its last column or row.
    const int ax = anchorX_ < 0 || anchorX_ >= BitmapWidth() ? BitmapWidth() - 1 : anchorX_;
    const int ay = anchorY_ < 0 || anchorY_ >= BitmapHeight() ? BitmapHeight() - 1 : anchorY_;
    const int dx = align_ == tavro::kLayoutFollowRight || width() > BitmapWidth() ? width() - BitmapWidth() : 0;
    const int dy = std::max(0, height() - BitmapHeight());
    map_->SetLayout(align_, ax, ay, std::max(0, dx), dy);
}

void CFullScreenTool::ShowPageNumber(int page, int count) {
    ShowPageDisplay(tavro::PageNumberDisplay(page, count, hasTotalArea()));
}

void CFullScreenTool::ShowPageLabel(const std::u16string &label, int page, int count) {
    ShowPageDisplay(tavro::PageLabelDisplay(label, page, count, hasTotalArea()));
}

void CFullScreenTool::ShowPageDisplay(const tavro::PageDisplay &display) {
    if (CImageCommandButton *total = Button(tavro::kCmdTotalPage)) total->SetText(plat::Utf16ToUtf8(display.total));
    if (CImageCommandButton *pageNo = Button(tavro::kCmdPageBox)) pageNo->SetText("");
    // What the user is typing stays until Enter takes it.
    if (pageBox_->hasFocus() && pageBox_->isModified()) return;
    pageBox_->setText(QString::fromStdU16String(display.box));
}

void CFullScreenTool::UpdateTitleAndWindowButtons() {
    if (CImageCommandButton *title = Button(tavro::kCmdBarTitle)) title->SetText(Utf8(frame_->windowTitle()));
    const bool maximised = frame_->isMaximized() || frame_->isFullScreen();
    if (CImageCommandButton *b = Button(tavro::kCmdMaximizeWindow)) b->shown = !maximised;
    if (CImageCommandButton *b = Button(tavro::kCmdRestoreWindow)) b->shown = maximised;
    update();
}

void CFullScreenTool::resizeEvent(QResizeEvent *event) {
    CDialogSK::resizeEvent(event);
    LayoutButtons();
    PlacePageBox();
    UpdateTitleAndWindowButtons();
}

void CFullScreenTool::closeEvent(QCloseEvent *event) {
    if (closing_) {
        CDialogSK::closeEvent(event);
        return;
    }
    // Closing hides the bar through the frame's toggle; it is not destroyed.
    event->ignore();
    closing_ = true;
    QTimer::singleShot(0, frame_, [frame = frame_, this] {
        closing_ = false;
        frame->RunCommand(tavro::kCmdToggleToolBar);
    });
}

void CFullScreenTool::reject() {
    if (closing_) CDialogSK::reject();
}

void CFullScreenTool::accept() {
    // Enter is the hidden default button's: Go To Page.
    if (closing_) {
        CDialogSK::accept();
        return;
    }
    frame_->RunCommand(tavro::kCmdGoToPage);
}
