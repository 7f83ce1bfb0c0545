// One icon of an item strip: a picture (optionally on a background plate), the item's number within
// its category and the category itself. The stage classes derived from it give it the action that
// choosing the item performs (onClick).
//
// The picture is the icon's child with tag kPictureTag: the plate when there is one (the item
// picture is then a child of the plate), otherwise the item picture itself.
#pragma once

#include <string>

#include "framework/MivoBaseView.h"

class MivoListIconView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MivoListIconView)

    // Tag of the child that shows the icon (and takes the grey tint of the chosen icon).
    static constexpr int kPictureTag = 111;
    // Item pictures are drawn at this scale in the dress-up scene; the icon keeps the full size.
    static constexpr float kDressPictureScale = 0.8f;

    // The action of choosing the item; nothing here.
    virtual void onClick();
    virtual int32_t getIconNum() const { return iconNum; }
    virtual void setIconNum(int32_t n) { iconNum = n; }
    virtual int32_t getIconStyle() const { return iconStyle; }
    virtual void setIconStyle(int32_t s) { iconStyle = s; }
    virtual petal::Node* getListView() const { return listView; }
    virtual void setListView(petal::Node* view) { listView = view; }

    // The background plate: the icon takes the plate's size and centres it.
    void addBgFile(const std::string& file);
    // The item picture, on the plate when there is one; without a plate the icon takes its size.
    void addFile(const std::string& file);
    // Grey (166, 166, 166) for the chosen icon, white for the others.
    void onClickEffect(bool selected);

protected:
    int32_t iconNum = 0;
    int32_t iconStyle = 0;
    petal::Node* listView = nullptr;  // the strip that shows the icon; not owned
};
