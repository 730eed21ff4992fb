#include "engine/ActionManager.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

namespace {

// The slots of one node's actions. The first sits inline, so that the frame reaches a node's
// (usually only) action straight from its element; more spill into a vector. A slot may be empty
// while an update runs (a hole, swept afterwards).
class ActionList {
public:
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    RefPtr<Action>& operator[](size_t i) { return i == 0 ? _first : _rest[i - 1]; }
    const RefPtr<Action>& operator[](size_t i) const { return i == 0 ? _first : _rest[i - 1]; }
    // The first slot's action (may be nullptr), for looking ahead.
    Action* first() const { return _first.get(); }

    void push_back(RefPtr<Action> action) {
        if (_size == 0) {
            _first = std::move(action);
        } else {
            _rest.push_back(std::move(action));
        }
        ++_size;
    }
    void eraseAt(size_t i) {
        for (size_t k = i; k + 1 < _size; ++k) {
            (*this)[k] = std::move((*this)[k + 1]);
        }
        dropLast();
    }
    void removeHoles() {
        size_t kept = 0;
        for (size_t k = 0; k < _size; ++k) {
            if ((*this)[k]) {
                if (k != kept) {
                    (*this)[kept] = std::move((*this)[k]);
                }
                ++kept;
            }
        }
        while (_size > kept) {
            dropLast();
        }
    }
    void clear() {
        while (_size > 0) {
            dropLast();
        }
    }

private:
    void dropLast() {
        --_size;
        if (_size == 0) {
            _first = nullptr;
        } else {
            _rest.pop_back();
        }
    }

    RefPtr<Action> _first;
    std::vector<RefPtr<Action>> _rest;
    uint32_t _size = 0;
};

// The actions of one node. Kept in a pool so that pointers stay valid while the lists grow during
// an update, and so that neighbours in the stepping order sit close in memory.
struct Element {
    Node* target = nullptr;  // not owned: each running action holds it
    ActionList actions;
    bool paused = false;
    bool hasHoles = false;  // slots emptied during an update, swept afterwards
};

// How many nodes ahead each stage of the prefetch chain works (tuned on the frame benchmark).
constexpr size_t kPrefetchFirst = 20;
constexpr size_t kPrefetchInner = 10;

}  // namespace

struct ActionManager::Impl {
    std::deque<Element> pool;     // never shrinks; deque keeps addresses on growth
    std::vector<Element*> spare;  // pool entries free for reuse
    std::vector<Element*> order;  // in order of first action, for a stable stepping order
    std::unordered_map<const Node*, Element*> byTarget;
    bool updating = false;
    // The action being stepped, and where it goes when taken out during its own step: it stays
    // alive through its call-backs without a retain and release per step.
    Action* stepping = nullptr;
    RefPtr<Action> steppingTakenOut;
    bool orderHasHoles = false;
    size_t droppedInOrder = 0;  // forgotten elements still in the order, until the next sweep
    bool anyElementHasHoles = false;

    Element* newElement() {
        if (!spare.empty()) {
            Element* e = spare.back();
            spare.pop_back();
            return e;
        }
        return &pool.emplace_back();
    }

    void freeElement(Element* e) {
        e->target = nullptr;
        e->actions.clear();
        e->paused = false;
        e->hasHoles = false;
        spare.push_back(e);
    }

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    static size_t liveCount(const Element& e) {
        size_t n = 0;
        for (size_t i = 0; i < e.actions.size(); ++i) {
            n += e.actions[i] ? 1 : 0;
        }
        return n;
    }

    // Takes the action out of its slot; while updating the slot stays (empty) so indices hold.
    void takeOut(Element& e, size_t index) {
        RefPtr<Action> action = std::move(e.actions[index]);
        if (updating) {
            e.hasHoles = true;
            anyElementHasHoles = true;
        } else {
            e.actions.eraseAt(index);
        }
        if (action && action->getTarget()) {
            action->stop();
        }
        if (action && action.get() == stepping) {
            steppingTakenOut = std::move(action);  // let go once its step returns
        }
        // `action` goes here, possibly with the node it held.
    }

    // Drops an element that has no actions left (later, when updating).
    void dropIfEmpty(Element* e) {
        if (updating) {
            orderHasHoles = orderHasHoles || liveCount(*e) == 0;
            return;
        }
        if (!e->actions.empty()) {
            return;
        }
        // Erasing from the middle of the order one node at a time made tearing down many nodes
        // quadratic: forget the element now, take it out of the order in a later sweep.
        byTarget.erase(e->target);
        e->target = nullptr;
        orderHasHoles = true;
        if (++droppedInOrder * 2 > order.size()) {
            sweep();
        }
    }

    static void prefetchAhead(Element* const* at);
    void stepAction(Element& e, size_t index, Action* action, float dt, double forward);

    void sweep() {
        if (anyElementHasHoles) {
            anyElementHasHoles = false;
            for (Element* e : order) {
                if (e->hasHoles) {
                    e->actions.removeHoles();
                    e->hasHoles = false;
                }
            }
        }
        if (orderHasHoles) {
            orderHasHoles = false;
            auto keep = std::remove_if(order.begin(), order.end(), [this](Element* e) {
                if (!e->actions.empty()) {
                    return false;
                }
                if (e->target) {
                    byTarget.erase(e->target);
                }
                freeElement(e);
                return true;
            });
            order.erase(keep, order.end());
            droppedInOrder = 0;
        }
    }
};

ActionManager::ActionManager() : _impl(std::make_unique<Impl>()) {}
ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: %s", action ? "no target given" : "no action given");
        return;
    }
    assert(!action->getTarget() && "the action is already running; run a clone()");
    if (action->getTarget()) {
        log("ActionManager::addAction: the action is already running; run a clone() of it instead");
        return;
    }
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) {
        e = d.newElement();
        e->target = target;
        e->paused = paused;
        d.order.push_back(e);
        d.byTarget.emplace(target, e);
    } else if (Impl::liveCount(*e) == 0) {
        e->paused = paused;  // an emptied element still waiting for its sweep: start afresh
    }
    RefPtr<Action> keep(action);
    e->actions.push_back(keep);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    Impl& d = *_impl;
    Element* e = d.find(action->getOriginalTarget());
    if (!e) {
        return;
    }
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].get() == action) {
            d.takeOut(*e, i);
            d.dropIfEmpty(e);
            return;
        }
    }
}

void ActionManager::removeAllActions() {
    Impl& d = *_impl;
    // Copy the targets first: stopping actions may destroy nodes and run their destructors.
    std::vector<Node*> targets;
    for (Element* e : d.order) {
        targets.push_back(e->target);
    }
    for (Node* t : targets) {
        removeAllActionsFromTarget(t);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) {
        return;
    }
    // Stopping the last action lets go of the node; keep it alive until we are done with it
    // (unless it is already being destroyed).
    RefPtr<Node> guard(target && target->getReferenceCount() > 0 ? target : nullptr);
    for (size_t i = 0; i < e->actions.size();) {
        if (!e->actions[i]) {
            ++i;
            continue;
        }
        size_t before = e->actions.size();
        d.takeOut(*e, i);
        if (e->actions.size() == before) {
            ++i;  // left a hole
        }
    }
    d.dropIfEmpty(e);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) {
        return;
    }
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            RefPtr<Node> guard(target->getReferenceCount() > 0 ? target : nullptr);
            d.takeOut(*e, i);
            d.dropIfEmpty(e);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) {
        return;
    }
    RefPtr<Node> guard(target->getReferenceCount() > 0 ? target : nullptr);
    for (size_t i = 0; i < e->actions.size();) {
        if (!e->actions[i] || e->actions[i]->getTag() != tag) {
            ++i;
            continue;
        }
        size_t before = e->actions.size();
        d.takeOut(*e, i);
        if (e->actions.size() == before) {
            ++i;
        }
    }
    d.dropIfEmpty(e);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Element* e = _impl->find(target)) {
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i] && e->actions[i]->getTag() == tag) {
                return e->actions[i].get();
            }
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = _impl->find(target);
    return e ? Impl::liveCount(*e) : 0;
}

size_t ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    size_t n = 0;
    if (const Element* e = _impl->find(target)) {
        for (size_t i = 0; i < e->actions.size(); ++i) {
            n += (e->actions[i] && e->actions[i]->getTag() == tag) ? 1 : 0;
        }
    }
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = _impl->find(target)) {
        e->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = _impl->find(target)) {
        e->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* e = _impl->find(target);
    return e && e->paused;
}

bool ActionManager::hasUnpausedActions() const {
    for (const Element* e : _impl->order) {
        if (e && !e->paused && Impl::liveCount(*e) > 0) {
            return true;
        }
    }
    return false;
}

namespace {

[[gnu::always_inline]] inline void prefetchObject(const void* p, size_t bytes) {
    // Objects are only 8-byte aligned: the fields may spill into one more line.
    const char* c = static_cast<const char*>(p);
    for (size_t off = 0; off < bytes; off += 64) {
        __builtin_prefetch(c + off);
    }
    __builtin_prefetch(c + bytes - 1);
}

}  // namespace

// Thousands of nodes do not fit in the cache: fetch what the coming steps touch ahead. The second
// stage reads only what the first fetched: first an element's node and first action, then the
// action that first one steps next. (The elements themselves lie in a row the hardware follows.)
// Only called with more than kPrefetchFirst elements left.
// Inlined by force: out of line, the compiler takes a function of nothing but prefetches for one
// without effect and drops the call.
[[gnu::always_inline]] inline void ActionManager::Impl::prefetchAhead(Element* const* at) {
    const Element* near = at[kPrefetchFirst];
    prefetchObject(near->target, 128);
    if (const Action* first = near->actions.first()) {
        prefetchObject(first, 128);
    }
    if (const Action* first = at[kPrefetchInner]->actions.first()) {
        if (const Action* inner = first->_nextInner) {
            prefetchObject(inner, 96);
        }
    }
}

// Steps one action of the element; takes it out when it is done or has stopped.
inline void ActionManager::Impl::stepAction(Element& e, size_t index, Action* action, float dt,
                                            double forward) {
    stepping = action;
    // A repeat forever's common step, without a virtual call.
    if (!action->_endless || !static_cast<RepeatForever*>(action)->stepWithinPart(forward)) {
        action->step(dt);
    }
    stepping = nullptr;
    if (steppingTakenOut) {
        steppingTakenOut = nullptr;  // removed from inside its step
        return;
    }
    if (action->getTarget() == nullptr || (!action->_endless && action->isDone())) {
        takeOut(e, index);
    }
}

void ActionManager::update(float dt) {
    Impl& d = *_impl;
    if (d.updating) {
        log("ActionManager::update: called from inside an update; ignored");
        return;
    }
    d.updating = true;
    // Only what existed when the frame began is stepped: actions started during it count from the
    // next one. Nothing here allocates.
    const size_t targets = d.order.size();
    const double forward = dt > 0.f ? dt : 0.0;
    for (size_t ti = 0; ti < targets; ++ti) {
        // A step may start actions on new nodes and so move the order: read it afresh each time.
        Element* const* at = d.order.data() + ti;
        if (ti + kPrefetchFirst < targets) {
            Impl::prefetchAhead(at);
        }
        Element* e = *at;
        const size_t count = e->actions.size();
        if (count > 0 && !e->paused) {
            if (Action* first = e->actions.first()) {
                d.stepAction(*e, 0, first, dt, forward);
            }
            for (size_t ai = 1; ai < count && !e->paused; ++ai) {
                if (Action* action = e->actions[ai].get()) {
                    d.stepAction(*e, ai, action, dt, forward);
                }
            }
        }
        // Only a removal leaves a hole, so most elements skip counting.
        if (e->actions.empty() || (e->hasHoles && Impl::liveCount(*e) == 0)) {
            d.orderHasHoles = true;
        }
    }
    d.updating = false;
    d.sweep();
}

}  // namespace eng
