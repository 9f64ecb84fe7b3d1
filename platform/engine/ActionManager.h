#pragma once
// Runs the actions of every target once per frame (as the scheduler's first update).
// Targets are stepped in the order their first running action was added; a target's actions in
// the order they were run. Adding or removing actions (of any target, including the one being
// stepped) during a step is safe: removed actions are only marked and swept after the pass, and
// the target being stepped is retained for the length of its step.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target (paused when the target is not running yet).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // Called by a node's destructor: drops its actions and forgets the target.
    void targetDestroyed(Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // retained; null once removed
        size_t live = 0;
        bool paused = false;
        bool orphan = false;           // the target is gone
    };
    Element* find(const Node* target) const;
    void removeAt(Element* e, size_t index);
    void sweep();

    std::vector<std::unique_ptr<Element>> _elements;
    std::unordered_map<const Node*, Element*> _byTarget;
    bool _updating = false;
    bool _needsSweep = false;
};

}  // namespace engine
