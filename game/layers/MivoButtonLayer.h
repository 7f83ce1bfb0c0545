// The button bar above the stage views. In the top-left corner a settings button folds a column
// out and back in (home, sound on/off, save picture, and the map button of the show scene); in the
// top-right corner "next" leads on to the map; the more-games button travels with the column. The
// bar hides itself on the logo and home screens and shows the buttons that fit each scene.
//
// Every button is a menu image item named like its field ("setOnBtn", "homeBtn", ...). The
// more-games button is the promotion's view; app/ hands it over at start-up
// (setMoreGamesBtnFactory), before the bar is first built.
#pragma once

#include "core/Node.h"
#include "framework/ViewFactory.h"
#include "ui/Menu.h"

class MivoButtonLayer : public petal::Layer {
public:
    // Creates the bar on first use and builds it at once.
    static MivoButtonLayer* getInstance();
    static void resetInstance();  // tests only

    void onRun();
    // Adapts the bar to the current scene; called after every scene switch.
    void changeScene();

    // Open and close the settings column (the sender is ignored).
    void onSetOn(petal::Ref* sender);
    void onSetOff(petal::Ref* sender = nullptr);

    void onHome(petal::Ref* sender);
    void onMusicOff(petal::Ref* sender);
    void onMusicOn(petal::Ref* sender);
    void onNext(petal::Ref* sender);
    void onLast(petal::Ref* sender);
    void onSave(petal::Ref* sender);
    void onMap(petal::Ref* sender);

    petal::MenuItemImage* getSetOnBtn() const { return setOnBtn; }
    petal::MenuItemImage* getSetOffBtn() const { return setOffBtn; }
    petal::MenuItemImage* getHomeBtn() const { return homeBtn; }
    petal::MenuItemImage* getMusicOnBtn() const { return musicOnBtn; }
    petal::MenuItemImage* getMusicOffBtn() const { return musicOffBtn; }
    petal::MenuItemImage* getNextBtn() const { return nextBtn; }
    petal::MenuItemImage* getLastBtn() const { return lastBtn; }
    petal::MenuItemImage* getSaveBtn() const { return saveBtn; }
    petal::MenuItemImage* getMapBtn() const { return mapBtn; }
    petal::Menu* getMenu() const { return menu; }
    petal::Node* getMoreGamesBtn() const { return moreGamesBtn; }
    // The slot units of the column: (picture height + margin) x S and (picture width + margin) x S.
    float getSlotHeight() const;
    float getSlotWidth() const;

    // Makes the more-games button onRun adds; kept across resets of the bar.
    static void setMoreGamesBtnFactory(ViewFactory factory);

private:
    // A button of one picture for all three states, scaled to the screen, named `name`.
    petal::RefPtr<petal::MenuItemImage> makeButton(const char* picture, const char* name,
                                                   void (MivoButtonLayer::*handler)(petal::Ref*));
    // Moves the more-games button k slots (plus 20) below the menu, turning it on the way.
    void moveMoreGames(int k, bool opening);
    float smallScale() const;

    static ViewFactory moreGamesBtnFactory;

    // Children of the menus (owned through the tree).
    petal::MenuItemImage* setOnBtn = nullptr;
    petal::MenuItemImage* setOffBtn = nullptr;
    petal::MenuItemImage* homeBtn = nullptr;
    petal::MenuItemImage* musicOnBtn = nullptr;
    petal::MenuItemImage* musicOffBtn = nullptr;
    petal::MenuItemImage* nextBtn = nullptr;
    petal::MenuItemImage* lastBtn = nullptr;
    petal::MenuItemImage* saveBtn = nullptr;
    petal::MenuItemImage* mapBtn = nullptr;
    petal::Menu* menu = nullptr;
    petal::Node* moreGamesBtn = nullptr;
    float margin = 10.0f;
};
