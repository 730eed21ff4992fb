// Runs the actions of every node. An action holds its target while it runs; removing actions
// (including the one running) from inside an action's callback is safe.
#pragma once

#include <cstddef>
#include <memory>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` (the action holds the target); it counts time from the next update.
    // `paused` applies when the target has no running actions yet; otherwise the target's state holds.
    void addAction(Action* action, Node* target, bool paused);
    // Stops the action and forgets it (safe for the action being stepped).
    void removeAction(Action* action);
    // Stops every action of every target.
    void removeAllActions();
    // Stops every action of the target.
    void removeAllActionsFromTarget(Node* target);
    // Stops the first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    // Stops every action of the target with the tag.
    void removeAllActionsByTag(int tag, Node* target);
    // The first running action of the target with the tag, or nullptr.
    Action* getActionByTag(int tag, const Node* target) const;
    // How many actions run on the target (paused ones count).
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // How many actions with the tag run on the target.
    size_t getNumberOfRunningActionsByTag(const Node* target, int tag) const;
    // Holds the target's actions where they are until resumeTarget.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Whether the target's actions are paused (false for a target without actions).
    bool isTargetPaused(const Node* target) const;
    // Whether any action would be stepped by the next update (one of a target that is not paused).
    bool hasUnpausedActions() const;
    // Steps every unpaused action by dt seconds.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
