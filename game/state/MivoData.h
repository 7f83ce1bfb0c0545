// The in-memory record of the current play-through: stage flags, item choices, the captured face,
// the advertising state reported by the host and the installed packages. Never persisted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Ref.h"

namespace petal { class RenderTexture; }

#define MIVO_DATA_FIELD(type, name)                 \
public:                                             \
    virtual type get##name() const { return name; } \
    virtual void set##name(type v) { name = v; }    \
protected:                                          \
    type name

class MivoData {
public:
    static MivoData* getInstance();
    // Tests only: forget the singleton so the next getInstance starts from the defaults.
    static void resetInstance();

    MIVO_DATA_FIELD(bool, BannerSuccess) = false;
    MIVO_DATA_FIELD(bool, ISAPPQUEST) = false;
    MIVO_DATA_FIELD(bool, FirstHome) = false;
    MIVO_DATA_FIELD(int32_t, MeiMao1) = 1;
    MIVO_DATA_FIELD(int32_t, MeiMao2) = 1;
    MIVO_DATA_FIELD(int32_t, MeiMao3) = 1;
    MIVO_DATA_FIELD(int32_t, YanJing) = 5;
    MIVO_DATA_FIELD(int32_t, YanYing) = 2;
    MIVO_DATA_FIELD(int32_t, YanXian) = 1;
    MIVO_DATA_FIELD(int32_t, JieMao1) = 1;
    MIVO_DATA_FIELD(int32_t, JieMao2) = 1;
    MIVO_DATA_FIELD(int32_t, JieMao3) = 1;
    MIVO_DATA_FIELD(int32_t, SaiHong) = 2;
    MIVO_DATA_FIELD(int32_t, KouHong) = 2;
    MIVO_DATA_FIELD(int32_t, XieZi) = 1;
    MIVO_DATA_FIELD(int32_t, TouShi) = 1;
    MIVO_DATA_FIELD(int32_t, ErHuan) = 1;
    MIVO_DATA_FIELD(int32_t, ShouChi) = 1;
    MIVO_DATA_FIELD(int32_t, XiangLian) = 1;
    MIVO_DATA_FIELD(int32_t, LianYiQun) = 1;
    MIVO_DATA_FIELD(int32_t, TouFa) = 0;
    // Whether a headwear has been chosen in this play-through: TouShi has a default like the other
    // items, but the girl wears no headwear until the player picks one.
    MIVO_DATA_FIELD(bool, TouShiChosen) = false;

public:
    // The captured face outlives the stage that drew it: the record holds a reference on it.
    virtual petal::RenderTexture* getSaveFace() const { return SaveFace.get(); }
    virtual void setSaveFace(petal::RefPtr<petal::RenderTexture> v);

protected:
    petal::RefPtr<petal::RenderTexture> SaveFace;

    MIVO_DATA_FIELD(bool, MapMask) = false;
    MIVO_DATA_FIELD(bool, MapMakeup) = false;
    MIVO_DATA_FIELD(bool, MapDress) = false;
    MIVO_DATA_FIELD(bool, MapMaskFirst) = false;
    MIVO_DATA_FIELD(bool, MapMakeupFirst) = false;
    MIVO_DATA_FIELD(bool, MapDressFirst) = false;
    MIVO_DATA_FIELD(bool, BannerVisible) = false;
    MIVO_DATA_FIELD(bool, BannerClose) = false;
    MIVO_DATA_FIELD(bool, InterstitialSuccess) = false;

public:
    virtual std::vector<std::string> getAppList() const { return AppList; }
    virtual void setAppList(std::vector<std::string> list) { AppList = std::move(list); }

    // The stage-flag chain. Face care finished: MapMask and MapMaskFirst. Entering makeup opens
    // dress-up (MapMakeup, MapMakeupFirst) only after face care and only once; entering dress-up
    // opens the show (MapDress, MapDressFirst) only after makeup and only once.
    void finishFaceCare();
    void enterMakeupStage();
    void enterDressStage();

    // Splits text at every occurrence of the separator. Pieces between two separators are kept even
    // when empty; the piece after the last separator only when it is not empty (so an empty text
    // gives no pieces). An empty separator cannot split: the whole text is the only piece.
    std::vector<std::string> getStringVector(const std::string& text, const std::string& separator) const;

    virtual ~MivoData();

protected:
    MivoData() = default;
    std::vector<std::string> AppList;
};

#undef MIVO_DATA_FIELD
