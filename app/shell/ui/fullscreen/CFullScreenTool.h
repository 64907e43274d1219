#pragma once
// The full-screen tool bar: a skinned dialog whose buttons are an image map
// posting their commands to the frame, with the page box over the PAGE_NO
// area; without a skin, the built-in bar of five buttons.
#include <memory>
#include <string>

#include "shell/ui/CDialogSK.h"

class CFullScreenFrame;

namespace tavro {
class CEditButton;
class QtImageMapWindow;
struct PageDisplay;
}  // namespace tavro

class CFullScreenTool : public CDialogSK {
public:
    // Docked bars (positions 1-4) are children of the frame; floating ones
    // (0 and 5) frameless tool windows over it.
    CFullScreenTool(CFullScreenFrame *frame, std::string skinFile, int dockPosition);
    ~CFullScreenTool() override;

    void LoadButtons();
    void ShowPageNumber(int page, int count);
    void ShowPageLabel(const std::u16string &label, int page, int count);
    void ShowPageDisplay(const tavro::PageDisplay &display);
    void UpdateTitleAndWindowButtons();

    CImageCommandMap *map() const { return map_.get(); }
    tavro::CEditButton *pageBox() const { return pageBox_; }
    bool hasTotalArea() const;
    bool floating() const { return dockPosition_ == 0 || dockPosition_ == 5; }
    int dockPosition() const { return dockPosition_; }
    // The bar is being closed or destroyed: Escape and Enter work again.
    void SetClosing() { closing_ = true; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void accept() override;

private:
    CImageCommandButton *Button(int command) const;
    void PlacePageBox();
    void LayoutButtons();

    CFullScreenFrame *frame_;
    std::string skinFile_;
    int dockPosition_;
    int anchorX_ = 0, anchorY_ = 0;
    int align_ = 0;
    std::unique_ptr<tavro::QtImageMapWindow> mapWindow_;
    std::unique_ptr<CImageCommandMap> map_;
    tavro::CEditButton *pageBox_ = nullptr;
    bool builtIn_ = false;
    bool closing_ = false;
};
