// Building node trees from parsed layout files.
#include "ui/LayoutReader.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "particles/ParticleSystem.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "text/Label.h"

namespace petal {

namespace {

constexpr const char* kTag = "layout";

// Turns a parsed description into nodes, one make method per kind, then applies the shared
// properties. When a picture, font or particle file fails, an empty node or sprite takes its
// place, so the node keeps its name, its position and its children. file_ is a reference used for
// log lines, so the string given to the constructor must outlive the builder.
class Builder {
public:
    explicit Builder(const std::string& file) : file_(file) {}

    // Children are built only once their parent exists, so a null from makeNode() drops the whole
    // branch below it while siblings carry on. The recursion goes as deep as the description is
    // nested.
    RefPtr<Node> build(const LayoutNodeDesc& d) {
        RefPtr<Node> node = makeNode(d);
        if (!node) return nullptr;
        applyCommon(*node, d);
        for (const auto& c : d.children) {
            RefPtr<Node> child = build(c);
            if (child) node->addChild(child, c.z);
        }
        return node;
    }

private:
    void nodeError(const LayoutNodeDesc& d, const std::string& reason) {
        logError(kTag, "%s: %s: %s", file_.c_str(), d.path.c_str(), reason.c_str());
    }

    // An unresolved file name and a file that resolves but fails to load get different log lines.
    // Both end at the plain Sprite::create() below, as does an empty picture name, which logs
    // nothing.
    RefPtr<Node> makeSprite(const LayoutNodeDesc& d) {
        RefPtr<Sprite> sprite;
        if (!d.picture.empty()) {
            if (FileUtils::getInstance()->fullPathFor(d.picture).empty()) {
                nodeError(d, "missing picture \"" + d.picture + "\"; empty sprite left in its place");
            } else {
                sprite = Sprite::create(d.picture);
                if (!sprite) nodeError(d, "picture \"" + d.picture + "\" cannot be loaded; empty sprite left in its place");
            }
        }
        if (!sprite) sprite = Sprite::create();
        if (!sprite) return nullptr;
        sprite->setFlippedX(d.flipX);
        sprite->setFlippedY(d.flipY);
        return sprite;
    }

    // The wrap width wins over the declared width: with width 150 and size 200 by 40 the box is
    // 150 by 40, with width 0 it is 200 by 40. Without a declared size no box is set at all.
    RefPtr<Node> makeLabel(const LayoutNodeDesc& d) {
        RefPtr<Label> label = Label::create(d.text, d.fontSize, d.width);
        if (!label) {
            nodeError(d, "the text cannot be set up (font missing?); empty node left in its place");
            return Node::create();
        }
        // A declared size is the text box: its width aligns (and wraps) the text when no wrap width is
        // given, its height fixes the box height.
        if (d.size) label->setDimensions(d.width > 0 ? d.width : (*d.size)[0], (*d.size)[1]);
        label->setTextColor(Color3B(d.textColor[0], d.textColor[1], d.textColor[2]));
        switch (d.align) {
        case LayoutTextAlign::Left:
            label->setAlignment(TextAlign::Left);
            break;
        case LayoutTextAlign::Center:
            label->setAlignment(TextAlign::Center);
            break;
        case LayoutTextAlign::Right:
            label->setAlignment(TextAlign::Right);
            break;
        }
        return label;
    }

    // No file name gives an empty node silently; a file that fails to load is logged first.
    RefPtr<Node> makeParticle(const LayoutNodeDesc& d) {
        if (!d.file.empty()) {
            RefPtr<ParticleSystem> ps = ParticleSystem::create(d.file);
            if (ps) return ps;
            nodeError(d, "particle file \"" + d.file + "\" cannot be loaded; empty node left in its place");
        }
        return Node::create();
    }

    RefPtr<Node> makeNode(const LayoutNodeDesc& d) {
        switch (d.kind) {
        case LayoutNodeKind::Node:
            return Node::create();
        case LayoutNodeKind::Sprite:
            return makeSprite(d);
        case LayoutNodeKind::Text:
            return makeLabel(d);
        case LayoutNodeKind::Particle:
            return makeParticle(d);
        }
        // Reached when the kind is none of the four above; build() then leaves the node out.
        return nullptr;
    }

    void applyCommon(Node& n, const LayoutNodeDesc& d) {
        n.setName(d.name);
        n.setTag(d.tag);
        // Without a declared anchor a sprite is placed by its centre and the other kinds by their
        // (0, 0) corner. At position (100, 50) a sprite is centred on that point, while a label
        // starts there.
        Vec2 anchor = d.kind == LayoutNodeKind::Sprite ? Vec2(0.5f, 0.5f) : Vec2(0, 0);
        if (d.anchor) anchor = Vec2((*d.anchor)[0], (*d.anchor)[1]);
        n.setAnchorPoint(anchor);
        // Replaces the size a sprite took from its picture. Text is skipped because makeLabel()
        // has already used the size as the text box.
        if (d.size && d.kind != LayoutNodeKind::Text) n.setContentSize(Size((*d.size)[0], (*d.size)[1]));
        n.setPosition(Vec2(d.position[0], d.position[1]));
        n.setScale(d.scale[0], d.scale[1]);
        n.setRotation(d.rotation);
        n.setOpacity(d.opacity);
        n.setVisible(d.visible);
        n.setColor(Color3B(d.color[0], d.color[1], d.color[2]));
        // For children build() passes the same z to addChild(); the root is not added to a parent
        // here, so this call is what gives it its z.
        n.setLocalZOrder(d.z);
    }

    const std::string& file_;
};

// The timeline rides on the root as its user object, so it lives exactly as long as the root.
void attachTimeline(Node* root, RefPtr<Timeline> timeline) { root->setUserObject(RefPtr<Ref>(timeline)); }

// The user object may be something other than a timeline, or a timeline made for another node;
// both give null. Putting a different user object on the root therefore hides its timeline from
// this lookup.
Timeline* findTimeline(Node* root) {
    if (!root) return nullptr;
    auto* tl = dynamic_cast<Timeline*>(root->getUserObject());
    return tl && tl->getRoot() == root ? tl : nullptr;
}

}  // namespace

namespace {
// Collects names parent first, keeping repeats and not checking that the files exist. The kind
// test matches makeNode(), where only sprites read the picture name.
void collectPictures(const LayoutNodeDesc& d, std::vector<std::string>& out) {
    if (d.kind == LayoutNodeKind::Sprite && !d.picture.empty()) out.push_back(d.picture);
    for (const auto& c : d.children) collectPictures(c, out);
}
}  // namespace

// The order matters: pictures are preloaded before the first sprite asks for them, and the
// timeline comes last because its targets are looked up in the finished tree.
RefPtr<Node> LayoutReader::build(const LayoutDocument& doc, const std::string& fileForLogs) {
    // Every picture of the layout at once: they are decoded side by side.
    std::vector<std::string> pictures;
    collectPictures(doc.root, pictures);
    TextureCache::getInstance()->preload(pictures);
    Builder builder(fileForLogs);
    RefPtr<Node> root = builder.build(doc.root);
    if (!root) {
        logError(kTag, "%s: the root node cannot be built", fileForLogs.c_str());
        return nullptr;
    }
    if (doc.timeline) {
        // A copy, since the document is const and the loop below moves tracks out of it.
        TimelineDesc tl = *doc.timeline;
        // Tracks whose target is not in the tree are reported once here and dropped.
        std::vector<TimelineTrackDesc> kept;
        for (auto& track : tl.tracks) {
            if (Timeline::findTarget(root.get(), track.target)) {
                kept.push_back(std::move(track));
            } else {
                logError(kTag, "%s: timeline target \"%s\" matches no node; track left out", fileForLogs.c_str(),
                         track.target.c_str());
            }
        }
        // If every track was dropped, the timeline is still created, with an empty track list.
        tl.tracks = std::move(kept);
        attachTimeline(root.get(), Timeline::create(std::move(tl), root.get()));
    }
    return root;
}

// When parse() gives nothing, loading stops here without a further log line from this method.
RefPtr<Node> LayoutReader::loadFromString(const std::string& text, const std::string& fileForLogs) {
    std::optional<LayoutDocument> doc = parse(text, fileForLogs);
    if (!doc) return nullptr;
    return build(*doc, fileForLogs);
}

// An empty name is caught first so that it gets its own message. A file that was read but holds no
// text still counts as read and goes on to the parser.
RefPtr<Node> LayoutReader::load(const std::string& path) {
    if (path.empty()) {
        logError(kTag, "layout file with an empty name asked for");
        return nullptr;
    }
    std::optional<std::string> text = FileUtils::getInstance()->readText(path);
    if (!text) {
        logError(kTag, "%s: layout file not found or unreadable", path.c_str());
        return nullptr;
    }
    return loadFromString(*text, path);
}

Timeline* LayoutReader::getTimeline(Node* root) { return findTimeline(root); }

}  // namespace petal
