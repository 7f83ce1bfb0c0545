// A paged tool tray: the pages ("tool1", "tool2", ... 768 layout units apart inside "tool") are
// turned by swiping the tray, a row of page dots shows the current page, and the optional
// "toolon"/"tooloff" buttons slide the whole tray out of the screen and back.
#pragma once

#include "framework/ScreenFit.h"
#include "tools/ToolView.h"

class MoveToolView : public ToolView {
public:
    // The shown page has changed; the concrete tray updates what belongs to the page.
    virtual void onDecodePage();
    virtual int32_t getMaxPage() const { return maxPage; }
    virtual void setMaxPage(int32_t n) { maxPage = n; }
    virtual int32_t getCurrentPage() const { return currentPage; }
    virtual void setCurrentPage(int32_t n) { currentPage = n; }
    virtual int32_t getLastPage() const { return lastPage; }
    virtual void setLastPage(int32_t n) { lastPage = n; }

    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchMoved(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // Moves the page container to the current page (0.2 s; not animated: slides in from the last
    // page over 0.7 s, for the first layout of a stage) and redraws the page dots.
    void onInitPage(bool animated);

    // The container of the page dots (a child of the tray), null until the first onInitPage.
    petal::Node* getPageDots() const { return pageDots; }

    // Distance between two pages, in layout units.
    static constexpr float kPageWidth = kStageDesignSize.width;

protected:
    petal::Node* pageDots = nullptr;
    int32_t maxPage = 1;
    int32_t currentPage = 1;
    int32_t lastPage = 1;

private:
    // Slides "tool" and "bg" in ("toolon") or out ("tooloff").
    void openTray(petal::Node* toolon, petal::Node* tooloff);
    void closeTray(petal::Node* toolon, petal::Node* tooloff);
};
