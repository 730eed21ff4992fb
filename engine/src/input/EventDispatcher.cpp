/*
 * Follows one finger at a time and delivers its touch to listeners. A Down gathers them in order:
 * negative fixed priorities, then the running scene's nodes from the top down, then the other
 * fixed ones. Those whose onTouchBegan returns true claim the touch, and only claimants hear its
 * moves and its end. During a dispatch, new listeners wait in _pending and removed ones are merely
 * marked; sweep() settles both once the outermost dispatch is over. A hash index, rebuilt after
 * changes, leads from a node to its listeners.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    for (auto* list : {&_fixed, &_sceneGraph, &_pending}) {
        for (Entry& e : *list) {
            // Listeners may outlive the dispatcher; with the flag cleared they can be registered
            // again.
            e.listener->_registered = false;
        }
    }
}

bool EventDispatcher::canAdd(const RefPtr<EventListenerTouchOneByOne>& listener) const {
    if (!listener) {
        log("EventDispatcher: no listener given");
        return false;
    }
    // The node and serial are stored in the listener itself, so it can have only one registration
    // at a time.
    if (listener->_registered) {
        log("EventDispatcher: the listener is already registered");
        return false;
    }
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListenerTouchOneByOne> listener,
                                                             Node* node) {
    if (!canAdd(listener)) {
        return;
    }
    if (!node) {
        log("EventDispatcher: a scene-graph listener needs a node");
        return;
    }
    listener->_node = node;
    listener->_sceneGraph = true;
    // The entry keeps the node's plain address as the index key, while the listener's own _node
    // turns null when the node is destroyed.
    add({std::move(listener), node, 0, 0});
}

void EventDispatcher::addEventListenerWithFixedPriority(RefPtr<EventListenerTouchOneByOne> listener,
                                                        int fixedPriority) {
    assert(fixedPriority != 0 && "fixed priority 0 is the scene graph's place");
    if (!canAdd(listener)) {
        return;
    }
    listener->_node = nullptr;
    listener->_sceneGraph = false;
    add({std::move(listener), nullptr, fixedPriority, 0});
}

void EventDispatcher::add(Entry entry) {
    // A number per registration: a listener removed and added again gets a new one, so picks and
    // claims made for the old registration no longer match.
    entry.serial = _nextSerial++;
    entry.listener->_registered = true;
    entry.listener->_serial = entry.serial;
    // The lists stay unchanged in size while callbacks run. A listener added now can first hear a
    // touch that begins after the outermost dispatch has ended.
    if (_dispatching > 0) {
        _pending.push_back(std::move(entry));
        return;
    }
    if (entry.rawNode) {
        _sceneGraph.push_back(std::move(entry));
        // The index must be rebuilt before findSlot() can find this entry.
        _indexDirty = true;
    } else {
        // Keep (priority, serial) order: a newcomer goes after every listener of its priority.
        auto it = std::upper_bound(_fixed.begin(), _fixed.end(), entry.priority,
                                   [](int p, const Entry& e) { return p < e.priority; });
        _fixed.insert(it, std::move(entry));
    }
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener || !listener->_registered) {
        return;
    }
    // The entry stays in its list until sweep(), and its reference keeps the listener alive for
    // the raw pointers that a running dispatch still walks.
    listener->_registered = false;
    listener->_node = nullptr;
    // Claims go at once, so later moves of the touch pass this listener by. A dispatch already
    // walking its own copy of the claims is stopped by mayHear().
    std::erase_if(_claimed, [listener](const Claim& c) { return c.listener.get() == listener; });
    _needsSweep = true;
    if (_dispatching == 0) {
        sweep();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) {
        return;
    }
    // Collected first, because removeEventListener() may sweep and so change the lists being
    // walked.
    std::vector<EventListenerTouchOneByOne*> doomed;
    for (auto* list : {&_sceneGraph, &_pending}) {
        for (Entry& e : *list) {
            Node* n = e.live() ? e.listener->_node.get() : nullptr;
            if (!n) {
                continue;
            }
            bool match = n == node;
            // Climbs from the listener's node towards the root, looking for the given node among
            // its ancestors. Without recursive the loop body does not run and only an exact match
            // counts.
            for (Node* p = n->getParent(); recursive && !match && p; p = p->getParent()) {
                match = p == node;
            }
            if (match) {
                doomed.push_back(e.listener.get());
            }
        }
    }
    for (auto* l : doomed) {
        removeEventListener(l);
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (auto* list : {&_fixed, &_sceneGraph, &_pending}) {
        for (Entry& e : *list) {
            e.listener->_registered = false;
            e.listener->_node = nullptr;
        }
    }
    _claimed.clear();
    // The finger is forgotten too: with no touch set, its further moves and its lift are ignored
    // until the next Down.
    _touch = nullptr;
    _touchCancelled = false;
    _needsSweep = true;
    if (_dispatching == 0) {
        sweep();
    }
}

// Counts waiting listeners as well, but not entries that are marked and still to be swept.
size_t EventDispatcher::getListenerCount() const {
    size_t n = 0;
    for (auto* list : {&_fixed, &_sceneGraph, &_pending}) {
        n += static_cast<size_t>(
            std::count_if(list->begin(), list->end(), [](const Entry& e) { return e.live(); }));
    }
    return n;
}

void EventDispatcher::sweep() {
    auto dead = [](const Entry& e) { return !e.live(); };
    std::erase_if(_fixed, dead);
    size_t before = _sceneGraph.size();
    std::erase_if(_sceneGraph, dead);
    if (_sceneGraph.size() != before) {
        // Erasing shifts the positions that _byNode stores.
        _indexDirty = true;
    }
    std::vector<Entry> pending;
    pending.swap(_pending);
    for (Entry& e : pending) {
        // A listener both added and removed within the same dispatch ends here without reaching
        // the lists.
        if (e.live()) {
            // add() would give a new serial; keep the one the listener already knows.
            if (e.rawNode) {
                _sceneGraph.push_back(std::move(e));
                _indexDirty = true;
            } else {
                auto it = std::upper_bound(_fixed.begin(), _fixed.end(), e.priority,
                                           [](int p, const Entry& x) { return p < x.priority; });
                _fixed.insert(it, std::move(e));
            }
        }
    }
    _needsSweep = false;
}

namespace {
size_t hashOf(const void* p, unsigned shift) {
    // Fibonacci hashing of the address; the low bits are alignment and carry nothing.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> shift);
}
}  // namespace

void EventDispatcher::rebuildIndex() {
    // Pairs of node and list position; sorting brings one node's listeners together. If nodes A,
    // B, A are listed and A sorts first, _byNode becomes 0, 2, 1, with A's slot starting at 0 with
    // count 2 and B's at 2 with count 1.
    std::vector<std::pair<const Node*, uint32_t>> sorted;
    sorted.reserve(_sceneGraph.size());
    for (uint32_t i = 0; i < _sceneGraph.size(); ++i) {
        sorted.emplace_back(_sceneGraph[i].rawNode, i);
    }
    std::sort(sorted.begin(), sorted.end());  // by node, then by registration within a node
    size_t size = 8;
    unsigned bits = 3;
    // At least twice as many slots as entries, so empty ones always remain to end the probing here
    // and in findSlot(). Five entries give 16 slots.
    while (size < sorted.size() * 2) {
        size *= 2;
        ++bits;
    }
    // Keeps just the top bits of the 64-bit product: 8 slots need 3 bits, so the shift is 61 and
    // the hash lies in 0 to 7.
    _slotShift = 64 - bits;
    _slots.assign(size, Slot{});
    _byNode.clear();
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j].first == sorted[i].first) {
            _byNode.push_back(sorted[j++].second);
        }
        size_t h = hashOf(sorted[i].first, _slotShift);
        while (_slots[h].node) {
            // On a collision the next slot is tried; the size is a power of two, so the mask wraps
            // the last one round to 0.
            h = (h + 1) & (size - 1);
        }
        // The run has just been appended, so it starts its own length before the end of _byNode.
        _slots[h] = {sorted[i].first, static_cast<uint32_t>(_byNode.size() - (j - i)),
                     static_cast<uint32_t>(j - i)};
        i = j;
    }
    _indexDirty = false;
}

// Needs a built index, since an empty table has no slot to probe; collectOrder() sees to that
// before the walk. An empty slot means the node has no listeners.
const EventDispatcher::Slot* EventDispatcher::findSlot(const Node* node) const {
    size_t mask = _slots.size() - 1;
    for (size_t h = hashOf(node, _slotShift);; h = (h + 1) & mask) {
        const Slot& slot = _slots[h];
        if (slot.node == node) {
            return &slot;
        }
        if (!slot.node) {
            return nullptr;
        }
    }
}

// Appends the scene-graph listeners of `node`'s subtree in drawing order (the order Node::visit draws:
// children below 0 first, then the node, then the rest). Invisible subtrees count too: a hidden node
// still owns its listeners, and whether it reacts is its own business.
void EventDispatcher::collectSceneGraph(Node* node) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectSceneGraph(children[i].get());
    }
    if (const Slot* slot = findSlot(node)) {
        // Backwards, so that the final reversal leaves one node's listeners in registration order.
        // Whether each is live, and really this node's (a dead node's address may have been reused),
        // is asked when it is its turn.
        for (uint32_t k = slot->count; k-- > 0;) {
            const Entry& e = _sceneGraph[_byNode[slot->first + k]];
            _order.push_back({e.listener.get(), e.serial});
        }
    }
    for (; i < children.size(); ++i) {
        collectSceneGraph(children[i].get());
    }
}

void EventDispatcher::collectOrder() {
    _order.clear();
    size_t f = 0;
    // _fixed is sorted, so the negative priorities form its front. f keeps its place, and the last
    // loop adds the rest after the scene's listeners.
    for (; f < _fixed.size() && _fixed[f].priority < 0; ++f) {
        if (_fixed[f].live()) {
            _order.push_back({_fixed[f].listener.get(), _fixed[f].serial});
        }
    }
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene && !_sceneGraph.empty()) {
        if (_indexDirty) {
            rebuildIndex();
        }
        // Only the part added from here on is reversed. If A is drawn before B and B has listeners
        // b1 and b2, the walk appends A's, b2, b1, and the reversal gives b1, b2, A's.
        size_t first = _order.size();
        collectSceneGraph(scene);
        // Drawing order is bottom first; the one drawn on top hears first.
        std::reverse(_order.begin() + static_cast<std::ptrdiff_t>(first), _order.end());
    }
    for (; f < _fixed.size(); ++f) {
        if (_fixed[f].live()) {
            _order.push_back({_fixed[f].listener.get(), _fixed[f].serial});
        }
    }
}

// Whether the listener may hear an event now; `node` is its node (nullptr when fixed).
bool EventDispatcher::mayHear(EventListenerTouchOneByOne* l, uint64_t serial, Node*& node) {
    // A different serial means the listener was removed and registered again since it was picked
    // or claimed.
    if (!l->_registered || l->_serial != serial || !l->_enabled) {
        return false;
    }
    node = nullptr;
    if (l->_sceneGraph) {
        node = l->_node.get();
        if (!node) {
            removeEventListener(l);  // its node was destroyed
            return false;
        }
        // An earlier callback may have taken the node off the stage (onExit clears isRunning).
        if (!node->isRunning()) {
            return false;
        }
    }
    return true;
}

void EventDispatcher::dispatch(Event& event) {
    // A counter, not a flag, because a callback may start another dispatch, for instance through
    // cancelActiveTouch().
    ++_dispatching;
    Touch* touch = _touch.get();
    // A callback may clear _touch, as removeAllEventListeners() does; this reference keeps the raw
    // pointer valid to the end.
    RefPtr<Touch> keepTouch(touch);
    if (event.getPhase() == Event::Phase::Began) {
        collectOrder();
        std::vector<Pick> order;
        order.swap(_order);  // a nested dispatch must not clobber the list we walk
        for (const Pick& c : order) {
            Node* node = nullptr;
            if (!mayHear(c.listener, c.serial, node)) {
                continue;
            }
            EventListenerTouchOneByOne* l = c.listener;
            event.setCurrentTarget(node);
            bool claimed = l->onTouchBegan && l->onTouchBegan(touch, &event);
            // The callback may have removed its own listener, even while returning true; such a
            // listener gets no claim.
            if (claimed && l->_registered && l->_serial == c.serial) {
                _claimed.push_back({RefPtr<EventListenerTouchOneByOne>(l), c.serial});
                // A swallowing claimant ends the offer, so listeners after it hear nothing of this
                // touch, neither now nor later.
                if (l->_swallow) {
                    break;
                }
            }
            if (event.isStopped()) {
                break;
            }
        }
        // Hands the buffer back so that its capacity serves the next touch; collectOrder() clears
        // it before use.
        order.swap(_order);
    } else {
        // Went through in the order the claims were made, which is the order of the Began walk.
        std::vector<Claim> claimed = _claimed;  // callbacks may remove listeners
        for (const Claim& c : claimed) {
            Node* node = nullptr;
            if (!mayHear(c.listener.get(), c.serial, node)) {
                continue;
            }
            EventListenerTouchOneByOne* l = c.listener.get();
            event.setCurrentTarget(node);
            if (event.getPhase() == Event::Phase::Moved) {
                if (l->onTouchMoved)
                    l->onTouchMoved(touch, &event);
            } else if (event.getPhase() == Event::Phase::Ended) {
                if (l->onTouchEnded)
                    l->onTouchEnded(touch, &event);
            } else if (l->onTouchCancelled) {
                l->onTouchCancelled(touch, &event);
            }
            if (l->_swallow || event.isStopped()) {
                break;
            }
        }
    }
    --_dispatching;
    // A nested dispatch leaves the sweep to the outermost one, whose walk may still point at
    // marked listeners.
    if (_dispatching == 0 && (_needsSweep || !_pending.empty())) {
        sweep();
    }
}

void EventDispatcher::endTouch() {
    _claimed.clear();
    _touch = nullptr;
    _touchCancelled = false;
}

void EventDispatcher::handleInputEvent(const InputEvent& in) {
    using Type = InputEvent::Type;
    bool fingerDown = _touch != nullptr;
    if (in.type == Type::Down) {
        if (fingerDown && in.finger != _touch->getId()) {
            return;  // a second finger: not a touch
        }
        if (fingerDown) {
            // The claimants hear Cancelled while _touch is still set; only then is the old touch
            // cleared for the new one.
            cancelActiveTouch();  // the same finger again: its lift was lost
            endTouch();
        }
        _touch = Touch::create(in.finger, in.location);
        if (!_enabled) {
            _touchCancelled = true;  // track the finger, but nobody hears this touch
            return;
        }
        Event event(Event::Phase::Began);
        dispatch(event);
        return;
    }
    if (!fingerDown || in.finger != _touch->getId()) {
        return;
    }
    // For a cancelled touch, or one caught by disabling, moves are dropped without a callback. The
    // lift still ends it, or the next finger would be taken for a second one.
    if (_touchCancelled || !_enabled) {
        if (in.type != Type::Move) {
            endTouch();
        }
        return;
    }
    // Moved before dispatching, so that onTouchEnded also sees the place where the finger lifted.
    _touch->moveTo(in.location);
    if (in.type == Type::Move) {
        Event event(Event::Phase::Moved);
        dispatch(event);
        return;
    }
    RefPtr<Touch> keep = _touch;
    Event event(in.type == Type::Up ? Event::Phase::Ended : Event::Phase::Cancelled);
    dispatch(event);
    // A callback may already have cleared the touch or begun a new one, which endTouch() would
    // wipe out.
    if (_touch == keep) {
        endTouch();
    }
}

// Tells the claimants that the touch is over but keeps _touch, so the finger stays tracked and its
// moves go unheard until handleInputEvent() sees it lift. Another call for the same touch does
// nothing.
void EventDispatcher::cancelActiveTouch() {
    if (!_touch || _touchCancelled) {
        return;
    }
    Event event(Event::Phase::Cancelled);
    dispatch(event);
    _claimed.clear();
    _touchCancelled = true;
}

}  // namespace eng
