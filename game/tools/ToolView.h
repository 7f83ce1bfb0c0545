// A tool tray: turns the raw touches on a tray into taps (onToolClick), the start of a drag when a
// tool is pulled upwards out of the tray (onToolDropBegan), its moves (onToolDropMoved) and its end
// (onToolDropEnded). It keeps the home position of every tool so hint animations can be undone, and
// paces the sounds tools make while they are rubbed over the face.
#pragma once

#include <string>
#include <vector>

#include "tools/MivoDropView.h"

// The home of one tool: its position in its page when the tray entered the stage.
struct TOOLPOSITION {
    std::string name;
    petal::Vec2 position;
    int32_t tag = -1;
};

class ToolView : public MivoDropView {
public:
    // The sound tick (every 0.05 s while the tray is in the scene).
    virtual void updateEffect(float dt);
    // A tool is pulled out of the tray; true when a drag has started.
    virtual bool onToolDropBegan(petal::Touch* touch);
    virtual void onToolDropMoved(petal::Touch* touch);
    virtual void onToolDropEnded(petal::Touch* touch);
    // A tap on the node in getClickNode().
    virtual void onToolClick(petal::Touch* touch);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchMoved(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // Plays a drag sound at most once every 10 ticks (0.5 s); the first one at once.
    void onPlayEffect(const std::string& file);
    // Stops every tool's actions and puts it back at its recorded home.
    void onStopJumpTool();

    int32_t getEffectCount() const { return effectCount; }
    const petal::Vec2& getBeginPosition() const { return beginPosition; }
    const std::vector<TOOLPOSITION>& getToolPositions() const { return toolPositions; }

protected:
    // Nodes that are decoration, never tools.
    static bool isDecoration(const std::string& name) { return name == "noclick" || name == "yingzi"; }
    // The page container "tool" of the UI node, or null.
    petal::Node* getToolNode() const;

    int32_t effectCount = 1000;
    petal::Vec2 beginPosition;
    std::vector<TOOLPOSITION> toolPositions;
};
