/*
 * Loads a layout, scales it to the window, then aligns the scaled design area with an edge, a
 * corner or the centre. Scaling has to come first, because the placement is computed from the
 * resulting size. Paths that failed are kept in one set shared by all callers, which limits the
 * log to one line for each.
 */
#include "framework/MivoReaderManager.h"

#include <set>

#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "framework/MivoSingleton.h"
#include "framework/ScreenFit.h"
#include "ui/LayoutReader.h"

using namespace petal;

namespace {
// The paths already reported as unloadable; a singleton, so resetting the module forgets them too.
struct ReportedLayouts {
    std::set<std::string> paths;
};
std::set<std::string>& reported() { return MivoSingleton<ReportedLayouts>::get()->paths; }
}  // namespace

void MivoReaderManager::resetReported() { MivoSingleton<ReportedLayouts>::reset(); }

void MivoReaderManager::fitNode(Node* node, ALIGNTYPE align, SCALETYPE scale, float w, float h) {
    if (!node) return;
    // SCALE_FULL stretches the axes separately, while SCALE_FULL_X and SCALE_FULL_Y apply one
    // ratio to both and so keep the proportions. Any other value leaves the node's own scale,
    // which the placement below then uses.
    switch (scale) {
        case SCALE_BIG: node->setScale(ScreenFit::getScreenBigScale(w, h)); break;
        case SCALE_SMALL: node->setScale(ScreenFit::getScreenSmallScale(w, h)); break;
        case SCALE_FULL: node->setScale(ScreenFit::getScreenFullScaleX(w), ScreenFit::getScreenFullScaleY(h)); break;
        case SCALE_FULL_X: node->setScale(ScreenFit::getScreenFullScaleX(w)); break;
        case SCALE_FULL_Y: node->setScale(ScreenFit::getScreenFullScaleY(h)); break;
        default: break;
    }
    float sx = node->getScaleX(), sy = node->getScaleY();
    node->setPosition(0.0f, 0.0f);
    Size win = Director::getInstance()->getWinSize();
    float W = win.width, H = win.height;
    // The size comes from the design measures passed in, not from the node's content size, so w
    // and h must be those the layout was drawn for. A 768 x 1280 design in a 1080 x 1920 window
    // with SCALE_SMALL gets the scale 1.40625 and measures 1080 x 1800; ALIGN_CENTER then puts it
    // at (0, 60).
    float pw = sx * w, ph = sy * h;
    switch (align) {
        case ALIGN_CENTER: node->setPosition((W - pw) * 0.5f, (H - ph) * 0.5f); break;
        case ALIGN_LEFT_TOP: node->setPosition(0.0f, H - ph); break;
        case ALIGN_LEFT_CENTER: node->setPosition(0.0f, (H - ph) * 0.5f); break;
        case ALIGN_CENTER_TOP: node->setPosition((W - pw) * 0.5f, H - ph); break;
        case ALIGN_RIGHT_BOTTOM: node->setPosition(W - pw, 0.0f); break;
        case ALIGN_RIGHT_TOP: node->setPosition(W - pw, H - ph); break;
        case ALIGN_RIGHT_CENTER: node->setPosition(W - pw, (H - ph) * 0.5f); break;
        case ALIGN_CENTER_BOTTOM: node->setPosition((W - pw) * 0.5f, 0.0f); break;
        default: break;  // ALIGN_NONE, ALIGN_LEFT_BOTTOM and unknown values stay at (0, 0)
    }
}

RefPtr<Node> MivoReaderManager::getNodeFromLayvo(const std::string& path, ALIGNTYPE align, SCALETYPE scale,
                                                 float w, float h) {
    // A missing file is reported once per path; the reader itself would report every attempt.
    RefPtr<Node> node = FileUtils::getInstance()->isFileExist(path) ? LayoutReader::load(path) : nullptr;
    if (!node) {
        // insert reports true only for a path that was not yet in the set, so the test and the
        // bookkeeping are one step.
        if (reported().insert(path).second) logError("layout", "cannot load layout %s", path.c_str());
        return nullptr;
    }
    fitNode(node.get(), align, scale, w, h);
    return node;
}
