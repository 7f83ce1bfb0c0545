// The contract between the game code and an art pack: every file the game loads by name, the
// painting pictures that must match in size, and the node structure each layout must carry.
// The generator writes a pack from these tables and mivo-asset-lint checks any pack against them,
// so the two cannot drift apart.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mivo::art {

enum class FileKind { Picture, Layout, Particle, Sound };

struct RequiredFile {
    std::string name;  // as the game names it; resolved through the root and the search paths
    FileKind kind;
};

// The folders the game adds as search paths, in order, after the resource root itself.
const std::vector<std::string>& searchPaths();

// Every file the game loads by a fixed or generated name.
std::vector<RequiredFile> requiredFiles();

// One painting surface: a sprite in a layout that shows `init` and is painted from `draws`.
struct PaintRow {
    std::string layout;               // "Scene4.csb"
    std::string sprite;               // name path below the layout root, e.g. "face/mouth"
    std::string init;                 // its init picture
    std::vector<std::string> draws;   // every draw picture it can be painted from
    bool makeup;                      // makeup draws hold colour only inside the part's shape
};
std::vector<PaintRow> paintRows();

// Pictures of tools, items and icons: cut-outs shown on their own over other art, so their outermost
// pixel rows and columns must be clear (a drawing that runs past the picture looks cut flat).
std::vector<std::string> cutoutPictures();

// Overlays the game names: pictures laid over the face or the girl whose drawing ends inside them,
// so their outermost pixel rows and columns must be clear too (a lash or shadow that runs past its
// picture stops in a straight line): the painted face parts' init and draw pictures, the eye
// colours and the water drops. The face-care clear layers ("3/mianmotouming.png", "3/3.png") cover
// their whole picture by design and are left out.
std::vector<std::string> overlayPictures();

// Layout nodes that show such an overlay in a picture of the pack's choosing: the face-care layers,
// the home girl's closed eyes, the dress-up girl's hair parts behind her head.
struct OverlayNode {
    std::string layout;
    std::string node;  // name path, as in layoutSpecs()
};
const std::vector<OverlayNode>& overlayNodes();

// --- catalogues with generated names -------------------------------------------------------

// Makeup tools and the pictures they use for every value their MivoData field can hold.
struct MakeupTool {
    std::string node;                     // tray node, e.g. "bi1"
    std::string copy;                     // picture of the dragged copy
    std::string part;                     // face part under "face"
    std::string init;                     // init picture
    std::string field;                    // the MivoData field it reads
    std::vector<int> values;              // every value a swatch can store, plus the default
    std::function<std::string(int)> draw; // draw picture for a value
    std::function<std::string(int)> tip;  // colour tip for a value, or null
    float tipX = 0, tipY = 0;             // where the tip sits in the copy's own space
};
const std::vector<MakeupTool>& makeupTools();

// The swatch strip of one makeup category.
struct MakeupCategory {
    int id;                 // MAKE_UP_LIST value
    std::string field;      // MivoData field
    int count;
    std::function<std::string(int)> icon;  // icon picture of item i
    std::function<int(int)> value;         // value stored by item i
    std::string plate;                     // background plate, or empty
};
const std::vector<MakeupCategory>& makeupCategories();

// Eye colour pictures "4/<n>.png".
std::string eyePicture(int n);
constexpr int kEyeColours = 12;

// Dress-up categories: icons and worn pictures.
struct DressCategory {
    int id;
    std::string field;
    std::string holder;  // node under "girl"
    std::string button;  // tray button
    int count;
    std::function<std::string(int)> icon;
    std::function<std::string(int)> worn;
};
const std::vector<DressCategory>& dressCategories();

// --- layout structure ----------------------------------------------------------------------

struct LayoutSpec {
    std::string file;
    std::vector<std::string> nodes;  // name paths below the root that must exist
};
const std::vector<LayoutSpec>& layoutSpecs();

// A paged tool tray: "tool" with pages "tool1" ... "toolN" 768 units apart; every listed tool is
// preceded on its page by a "yingzi" shadow with the same tag.
struct TraySpec {
    std::string file;
    int pages;
    std::vector<std::string> shadowedTools;
    std::vector<std::string> flagTools;      // tools with a "flag" child
    std::vector<std::string> kaiBoxes;       // boxes with a "<name>kai" twin beside them
    std::vector<std::pair<std::string, std::string>> boxedTools;  // box -> tool tagged box + 1
    std::vector<std::pair<std::string, std::string>> onPage;      // tool -> page it must be on
};
const std::vector<TraySpec>& traySpecs();
constexpr float kTrayPageWidth = 768.0f;

// Containers whose children are app slots with a text child "name".
struct SlotSpec {
    std::string file;
    std::string container;  // name path of the container
    int minSlots;
};
const std::vector<SlotSpec>& slotSpecs();

// Fixed positions the code relies on (root space of the layout).
struct PositionSpec {
    std::string file;
    std::string node;
    float x, y;
};
const std::vector<PositionSpec>& positionSpecs();

// Layers that must be drawn over another direct child of the root (later in drawing order: a
// higher z, or the same z and later in the file), so that what the tools bring up on the face is
// not hidden under a painted layer.
struct DrawOrderSpec {
    std::string file;
    std::string under;
    std::vector<std::string> over;
};
const std::vector<DrawOrderSpec>& drawOrderSpecs();

// Layouts that must carry an animation timeline.
const std::vector<std::string>& timelineLayouts();

// The made-up face node and the holders it is carried onto (same aspect ratio).
struct FaceCaptureSpec {
    std::string sourceLayout;   // "Scene4.csb"
    std::string sourceNode;     // "face"
    std::vector<std::pair<std::string, std::string>> targets;  // layout, node path
};
const FaceCaptureSpec& faceCaptureSpec();

// Design sizes.
constexpr int kStageW = 768, kStageH = 1280;
constexpr int kDialogW = 680, kDialogH = 1024;

// How the game loads each layout: ALIGNTYPE and SCALETYPE values and the design size. Align 0
// stands for layouts the code places at a point (the window centre) after loading.
struct LoadSpec {
    std::string file;
    int align;
    int scale;
    float w, h;
};
const std::vector<LoadSpec>& loadSpecs();

// Lens tags the makeup tray offers (eye colour numbers).
const std::vector<int>& lensTags();

}  // namespace mivo::art
