/*
 * Steps the running actions of each node and drops them when they are done. A node with actions
 * has one Element, owned by _elements and found through _byTarget. Stepping an action may add or
 * remove others, so during update a removal only empties its slot, and sweep closes the gaps once
 * the loop has ended. The live count of an Element is its number of filled slots and must change
 * together with them.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (auto& e : _elements)
        for (Action* a : e->actions)
            if (a) a->release();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // Looks under the original target because setTarget can change the current one without moving
    // the action to another Element.
    if (Element* running = find(action->getOriginalTarget()))
        if (std::find(running->actions.begin(), running->actions.end(), action) != running->actions.end()) {
            log("ActionManager: action already running (run a clone() on another node); ignored");
            return;
        }
    Element* e = find(target);
    if (!e) {
        auto owned = std::make_unique<Element>();
        e = owned.get();
        e->target = target;
        e->paused = paused;
        _elements.push_back(std::move(owned));
        _byTarget[target] = e;
    } else if (e->live == 0) {
        // An Element emptied during this update is still in the map until the sweep. It is reused,
        // and takes the caller's paused flag as a new one would.
        e->paused = paused;
    }
    action->retain();
    e->actions.push_back(action);
    e->live++;
    action->startWithTarget(target);
}

// Empties the slot rather than erasing it, so indices held by a running update stay valid. The
// slot and count are settled before release, which may destroy the action. The action's stop is
// not called.
void ActionManager::removeAt(Element* e, size_t index) {
    Action* a = e->actions[index];
    if (!a) return;
    e->actions[index] = nullptr;
    e->live--;
    _needsSweep = true;
    a->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] == action) {
            removeAt(e, i);
            break;
        }
    // During an update the sweep is left to the end of update, as it would shift the slots being
    // walked.
    if (!_updating) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeAt(e, i);
            break;
        }
    if (!_updating) sweep();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) removeAt(e, i);
    if (!_updating) sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) removeAt(e, i);
    if (!_updating) sweep();
}

// Leaves the map at once, so a new node at the same address cannot find the old Element. The
// orphan itself stays in _elements until the sweep because update may still be using it.
void ActionManager::targetDestroyed(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) removeAt(e, i);
    e->orphan = true;
    e->target = nullptr;
    _byTarget.erase(target);
    _needsSweep = true;
    if (!_updating) sweep();
}

void ActionManager::removeAllActions() {
    for (auto& e : _elements)
        for (size_t i = 0; i < e->actions.size(); ++i) removeAt(e.get(), i);
    if (!_updating) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& e : _elements) n += e->live;
    return n;
}

// Does nothing for a node without actions; the pause is not remembered for actions added later.
void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    _updating = true;
    // Elements added while stepping lie past this count and wait for the next update. Growing the
    // vector moves only the pointers, so e stays valid.
    const size_t count = _elements.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = _elements[i].get();
        if (e->orphan || e->paused || e->live == 0) continue;
        Node* target = e->target;
        // Keeps the node alive while its actions run, since one of them may drop the last other
        // reference to it.
        target->retain();
        const size_t n = e->actions.size();
        for (size_t j = 0; j < n; ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            a->retain();
            a->step(dt);
            // The step may have removed the action itself, in which case its slot no longer holds
            // it and stop is not called here. The slot is checked again after stop for the same
            // reason.
            if (e->actions[j] == a && a->isDone()) {
                a->stop();
                if (e->actions[j] == a) removeAt(e, j);
            }
            a->release();
            // A pause made by one action also holds back the later actions of this node in the
            // same frame.
            if (e->orphan || e->paused) break;
        }
        target->release();
    }
    _updating = false;
    sweep();
}

void ActionManager::sweep() {
    if (!_needsSweep) return;
    _needsSweep = false;
    for (auto& e : _elements) {
        if (e->live == 0) {
            // Orphans have already left the map and have no target to look up.
            if (!e->orphan) _byTarget.erase(e->target);
            e->orphan = true;
            e->actions.clear();
            continue;
        }
        // A difference means there are empty slots: 3 slots with 2 live actions shrink to 2, in
        // the same order.
        if (e->live != e->actions.size())
            e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
    }
    _elements.erase(std::remove_if(_elements.begin(), _elements.end(), [](const auto& e) { return e->orphan; }),
                    _elements.end());
}

}  // namespace engine
