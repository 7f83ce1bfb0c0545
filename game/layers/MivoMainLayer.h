// The stage layer: hosts the view of the current scene (the consent dialog at first launch).
// The banner policy raises it by the banner height.
#pragma once

#include "core/Node.h"

class MivoMainLayer : public petal::Layer {
public:
    static MivoMainLayer* getInstance();
    static void resetInstance();  // tests only

    // Adds the node (null: nothing) and records it as the hosted view.
    void addUINode(petal::Node* node);
    void addUINode(const petal::RefPtr<petal::Node>& node) { addUINode(node.get()); }
    template <class T>
    void addUINode(const petal::RefPtr<T>& node) { addUINode(static_cast<petal::Node*>(node.get())); }

    virtual petal::Node* getUINode() const { return uiNode; }
    virtual void setUINode(petal::Node* node) { uiNode = node; }

private:
    petal::Node* uiNode = nullptr;
};
