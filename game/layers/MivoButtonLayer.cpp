/*
 * Builds the bar once in onRun; after that it is only shown, hidden and moved. Column positions
 * count from the column's menu, which sits on lastBtn's spot, in units of getSlotHeight and
 * getSlotWidth. changeScene sets which buttons fit the scene, and onSetOn and onSetOff read
 * mapBtn's visibility to choose the slot of the more-games button, so that has to be settled
 * first. A button pointer stays null when its picture fails to load, so the code checks it before
 * use.
 */
#include "layers/MivoButtonLayer.h"

#include <utility>
#include <vector>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoSingleton.h"
#include "framework/SceneSwitch.h"
#include "framework/ScreenFit.h"
#include "layers/MivoEffectLayer.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
void click() { MivoSoundManager::getInstance()->onPlayEffect("click_btn.mp3"); }

// The breathing pulse of the corner buttons.
void pulse(Node* button) {
    // Both scales are read once, here, so the button must already have its final scale: at 0.5 it
    // shrinks to 0.45 and grows back to 0.5, a cycle of 3 seconds.
    button->runAction(RepeatForever::create(Sequence::create(
        {ScaleTo::create(1.5f, button->getScaleX() * 0.9f), ScaleTo::create(1.5f, button->getScaleY())})));
}

// The picture's size (the item's content size is its normal picture's).
Size pictureSize(Node* button) { return button ? button->getContentSize() : Size(); }
}  // namespace

ViewFactory MivoButtonLayer::moreGamesBtnFactory;

void MivoButtonLayer::setMoreGamesBtnFactory(ViewFactory factory) { moreGamesBtnFactory = std::move(factory); }

MivoButtonLayer* MivoButtonLayer::getInstance() {
    return MivoSingleton<MivoButtonLayer>::get([] {
        auto layer = makeRef<MivoButtonLayer>();
        layer->init();
        layer->onRun();
        return layer;
    });
}

void MivoButtonLayer::resetInstance() { MivoSingleton<MivoButtonLayer>::reset(); }

float MivoButtonLayer::smallScale() const { return ScreenFit::getScreenSmallScale(kStageDesignSize); }

// With a picture 90 high and scale 0.5 a slot is (90 + 10) * 0.5 = 50. The size is read from
// setOnBtn and stands for the whole column.
float MivoButtonLayer::getSlotHeight() const { return (pictureSize(setOnBtn).height + margin) * smallScale(); }
float MivoButtonLayer::getSlotWidth() const { return (pictureSize(setOnBtn).width + margin) * smallScale(); }

RefPtr<MenuItemImage> MivoButtonLayer::makeButton(const char* picture, const char* name,
                                                  void (MivoButtonLayer::*handler)(Ref*)) {
    auto item = MenuItemImage::create(picture, picture, picture, [this, handler](Ref* sender) { (this->*handler)(sender); });
    if (!item) return nullptr;
    item->setName(name);
    item->setScale(smallScale());
    return item;
}

void MivoButtonLayer::onRun() {
    auto setOn = makeButton("mainbtn_set_on.png", "setOnBtn", &MivoButtonLayer::onSetOn);
    auto setOff = makeButton("mainbtn_set_off.png", "setOffBtn", &MivoButtonLayer::onSetOff);
    auto home = makeButton("mainbtn_home.png", "homeBtn", &MivoButtonLayer::onHome);
    // Named for the state it shows, not for what it does: musicOnBtn is seen while sound is on,
    // and its tap switches sound off.
    auto musicOn = makeButton("mainbtn_music_on.png", "musicOnBtn", &MivoButtonLayer::onMusicOff);
    auto musicOff = makeButton("mainbtn_music_off.png", "musicOffBtn", &MivoButtonLayer::onMusicOn);
    auto next = makeButton("mainbtn_next.png", "nextBtn", &MivoButtonLayer::onNext);
    auto last = makeButton("mainbtn_last.png", "lastBtn", &MivoButtonLayer::onLast);
    auto save = makeButton("mainbtn_save.png", "saveBtn", &MivoButtonLayer::onSave);
    auto map = makeButton("mainbtn_map.png", "mapBtn", &MivoButtonLayer::onMap);
    // The local references keep the items alive until the menus below take them in; from then on
    // the plain pointers rely on the tree.
    setOnBtn = setOn.get();
    setOffBtn = setOff.get();
    homeBtn = home.get();
    musicOnBtn = musicOn.get();
    musicOffBtn = musicOff.get();
    nextBtn = next.get();
    lastBtn = last.get();
    saveBtn = save.get();
    mapBtn = map.get();
    if (setOnBtn) setOnBtn->setPosition(0, 0);
    if (setOffBtn) setOffBtn->setPosition(0, 0);

    // A button whose picture is missing (logged by the loader) is left out; the rest still work.
    auto column = Menu::create();
    // The settings pair goes in last, after the buttons that fold in onto its spot at (0, 0).
    for (MenuItemImage* item : {homeBtn, musicOnBtn, musicOffBtn, saveBtn, mapBtn, setOnBtn, setOffBtn})
        if (item) column->addItem(item);
    column->setPosition(0, 0);
    addChild(column.get());
    menu = column.get();
    auto corner = Menu::create();
    for (MenuItemImage* item : {nextBtn, lastBtn})
        if (item) corner->addItem(item);
    corner->setPosition(0, 0);
    addChild(corner.get());

    Director* director = Director::getInstance();
    Size win = director->getWinSize();
    float topInset = ScreenFit::getScreenTopInset();
    if (nextBtn) {
        // Inset from the picture's width, used on both axes: width 100 and scale 0.5 give (50 +
        // 10) * 0.5 = 30, so in a 1280 x 720 window without top inset the button sits at (1250,
        // 690).
        float off = (pictureSize(nextBtn).width * 0.5f + margin) * nextBtn->getScaleX();
        nextBtn->setPosition(win.width - off, win.height - topInset - off);
        pulse(nextBtn);
    }
    if (lastBtn) {
        float off = (pictureSize(lastBtn).width * 0.5f + margin) * lastBtn->getScaleX();
        lastBtn->setPosition(off, win.height - topInset - off);
        pulse(lastBtn);
        // Moves the whole column to the top-left corner; the more-games button is not in this
        // menu, so moveMoreGames adds this position itself.
        menu->setPosition(lastBtn->getPosition());
    }

    if (auto more = makeView(moreGamesBtnFactory)) {
        addChild(more.get());
        moreGamesBtn = more.get();
    }
    if (mapBtn) mapBtn->setVisible(false);
    // Starts the bar folded. mapBtn is hidden just before, so the more-games button goes to slot
    // 1.
    onSetOff();
}

void MivoButtonLayer::changeScene() {
    CURRENTSCENE scene = SceneSwitch::getCurrentScene();
    setVisible(scene != SCENE_LOGO && scene != SCENE_HOME);
    bool next = scene == SCENE_MASK || scene == SCENE_MAKEUP || scene == SCENE_DRESS;
    if (nextBtn) nextBtn->setVisible(next);
    if (lastBtn) lastBtn->setVisible(false);
    // Must come before onSetOff, which reads this visibility.
    if (mapBtn) mapBtn->setVisible(scene == SCENE_SHOW);
    onSetOff();
}

void MivoButtonLayer::moveMoreGames(int k, bool opening) {
    if (!moreGamesBtn || !menu) return;
    // With slots of 50 and k = 3 the target is 170 below the menu.
    Vec2 target(menu->getPositionX(), menu->getPositionY() - (static_cast<float>(k) * getSlotHeight() + 20.0f));
    RefPtr<FiniteTimeAction> move = MoveTo::create(0.3f, target);
    move = opening ? RefPtr<FiniteTimeAction>(EaseBackOut::create(move)) : RefPtr<FiniteTimeAction>(EaseBackIn::create(move));
    moreGamesBtn->stopAllActions();
    moreGamesBtn->runAction(Sequence::create({Spawn::create({move, RotateTo::create(0.3f, -60.0f)}), RotateTo::create(0.1f, 0.0f)}));
}

void MivoButtonLayer::onSetOn(Ref*) {
    float s = smallScale();
    float u = getSlotHeight(), w = getSlotWidth();
    auto slide = [](Node* button, Vec2 to) {
        button->runAction(EaseBackOut::create(MoveTo::create(0.3f, to)));
    };
    bool sound = MivoSoundManager::getInstance()->getIsSound();
    if (setOnBtn) {
        setOnBtn->stopAllActions();
        setOnBtn->runAction(Sequence::create({ScaleTo::create(0.15f, s * 1.1f), ScaleTo::create(0.15f, s), Hide::create()}));
    }
    if (setOffBtn) {
        setOffBtn->stopAllActions();
        // Waits out the two 0.15 second steps of setOnBtn, so one appears as the other hides.
        setOffBtn->runAction(Sequence::create({Wait::create(0.3f), Show::create()}));
    }
    if (homeBtn) {
        // A fold still running ends in Hide, which would make the reopened button vanish, so it is
        // stopped first.
        homeBtn->stopAllActions();
        homeBtn->setVisible(true);
        slide(homeBtn, Vec2(w, 0));
    }
    if (musicOnBtn) {
        musicOnBtn->stopAllActions();
        // Both sound buttons slide to the same slot and only one is visible, so the sound handlers
        // can swap them in place.
        musicOnBtn->setVisible(sound);
        slide(musicOnBtn, Vec2(0, -u));
    }
    if (musicOffBtn) {
        musicOffBtn->stopAllActions();
        musicOffBtn->setVisible(!sound);
        slide(musicOffBtn, Vec2(0, -u));
    }
    if (saveBtn) {
        saveBtn->stopAllActions();
        saveBtn->setVisible(true);
        slide(saveBtn, Vec2(0, -2 * u));
    }
    if (mapBtn) {
        // Visibility is left alone here: it belongs to changeScene.
        mapBtn->stopAllActions();
        slide(mapBtn, Vec2(0, -3 * u));
    }
    // A visible map button takes slot 3 and pushes the more-games button to slot 4.
    moveMoreGames(mapBtn && mapBtn->isVisible() ? 4 : 3, true);
}

void MivoButtonLayer::onSetOff(Ref*) {
    float s = smallScale();
    float u = getSlotHeight();
    if (setOnBtn) {
        setOnBtn->stopAllActions();
        setOnBtn->runAction(Sequence::create({Wait::create(0.3f), Show::create()}));
    }
    if (setOffBtn) {
        setOffBtn->stopAllActions();
        setOffBtn->runAction(Sequence::create({ScaleTo::create(0.15f, s * 1.1f), ScaleTo::create(0.15f, s), Hide::create()}));
    }
    for (MenuItemImage* button : {musicOnBtn, musicOffBtn, saveBtn, homeBtn}) {
        if (!button) continue;
        button->stopAllActions();
        button->runAction(Sequence::create({EaseBackIn::create(MoveTo::create(0.3f, Vec2(0, 0))), Hide::create()}));
    }
    if (mapBtn) {
        // Has no Hide: in the show scene the map button stays in slot 1 when folded, and the
        // more-games button moves to slot 2.
        mapBtn->stopAllActions();
        mapBtn->runAction(EaseBackOut::create(MoveTo::create(0.3f, Vec2(0, -u))));
    }
    moveMoreGames(mapBtn && mapBtn->isVisible() ? 2 : 1, false);
}

void MivoButtonLayer::onHome(Ref*) {
    onSetOff();
    SceneSwitch::changeScene(SCENE_HOME);
    click();
}

void MivoButtonLayer::onMusicOff(Ref*) {
    // The click comes first, before the sound is switched off.
    click();
    MivoSoundManager::getInstance()->onStopSound();
    bool sound = MivoSoundManager::getInstance()->getIsSound();
    if (musicOnBtn) musicOnBtn->setVisible(sound);
    if (musicOffBtn) musicOffBtn->setVisible(!sound);
}

void MivoButtonLayer::onMusicOn(Ref*) {
    click();  // silent: the switch is still off
    MivoSoundManager::getInstance()->onPlaySound();
    bool sound = MivoSoundManager::getInstance()->getIsSound();
    if (musicOnBtn) musicOnBtn->setVisible(sound);
    if (musicOffBtn) musicOffBtn->setVisible(!sound);
}

void MivoButtonLayer::onNext(Ref*) {
    click();
    SceneSwitch::changeScene(SCENE_MAP);
    onSetOff();
}

void MivoButtonLayer::onLast(Ref*) {
    click();
    SceneSwitch::changeScene(SCENE_MAP);
    onSetOff();
}

void MivoButtonLayer::onSave(Ref*) {
    onSetOff();
    click();
    // The pop-up becomes a child of MivoEffectLayer, so the bar keeps no pointer to it.
    MivoEffectLayer::getInstance()->addPrintScreen();
}

void MivoButtonLayer::onMap(Ref*) {
    onSetOff();
    click();
    SceneSwitch::changeScene(SCENE_MAP);
}
