// Delivers touches to one-by-one listeners. Order: fixed priorities below 0 (ascending), then
// listeners bound to nodes of the running scene (the node drawn on top first), then fixed priorities
// above 0 (ascending); equal fixed priorities keep the order they were added in. Listeners of a node
// that is not on the running scene get nothing; a destroyed node's listeners are dropped safely.
// Listeners added during a dispatch first hear the next event; a listener removed during a dispatch
// hears nothing more. Only the first finger down is a touch; other fingers are ignored until it lifts.
#pragma once

#include <vector>

#include "engine/EventListenerTouch.h"
#include "engine/InputQueue.h"
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace eng {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Registers `listener` bound to `node`: it hears touches while the node is on the running scene,
    // in drawing order. A listener can be registered once; registering it again is refused.
    void addEventListenerWithSceneGraphPriority(RefPtr<EventListenerTouchOneByOne> listener, Node* node);
    // Registers `listener` at a fixed priority (not 0, which is the scene graph's place).
    void addEventListenerWithFixedPriority(RefPtr<EventListenerTouchOneByOne> listener, int fixedPriority);
    // Unregisters the listener (no-op when it is not registered). Its claimed touch ends silently.
    void removeEventListener(EventListenerTouchOneByOne* listener);
    // Unregisters every listener bound to `node` (and to its descendants when `recursive`).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    // Unregisters everything and forgets the touch under way.
    void removeAllEventListeners();
    // While disabled nothing is dispatched (events are dropped).
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Number of registered listeners (pending additions included).
    size_t getListenerCount() const;

    // Turns one raw finger event into touch callbacks (the director calls it for each queued event).
    void handleInputEvent(const InputEvent& event);
    // Sends a cancel to the listeners that claimed the touch under way and ends it; its later moves
    // and lift are ignored.
    void cancelActiveTouch();
    // The touch under way, or nullptr.
    Touch* getActiveTouch() const { return _touch.get(); }

private:
    // One registration. A listener's own _serial names its live registration, so an entry left behind
    // by a removal (swept after the dispatch) is told apart from a new registration of the listener.
    struct Entry {
        RefPtr<EventListenerTouchOneByOne> listener;
        Node* rawNode = nullptr;  // scene-graph listeners: only compared, never followed
        int priority = 0;         // fixed priority; 0 for scene-graph listeners
        uint64_t serial = 0;
        bool live() const { return listener->_registered && listener->_serial == serial; }
    };
    struct Claim {
        RefPtr<EventListenerTouchOneByOne> listener;
        uint64_t serial = 0;
    };
    // A listener in this dispatch's order; entries are not erased while a dispatch runs, so they keep
    // it alive.
    struct Pick {
        EventListenerTouchOneByOne* listener = nullptr;
        uint64_t serial = 0;
    };

    bool canAdd(const RefPtr<EventListenerTouchOneByOne>& listener) const;
    void add(Entry entry);
    void dispatch(Event& event);
    void collectOrder();
    void collectSceneGraph(Node* node);
    bool mayHear(EventListenerTouchOneByOne* listener, uint64_t serial, Node*& node);
    void sweep();
    void rebuildIndex();
    void endTouch();

    std::vector<Entry> _fixed;       // sorted by (priority, order)
    std::vector<Entry> _sceneGraph;  // registration order
    std::vector<Entry> _pending;     // added during a dispatch
    // Scene-graph entries by node: a flat hash of node -> run of entry numbers in _byNode, so the walk
    // over the scene costs one probe per node.
    struct Slot {
        const Node* node = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    const Slot* findSlot(const Node* node) const;
    std::vector<Slot> _slots;       // size a power of two, at most half full
    std::vector<uint32_t> _byNode;  // entry numbers grouped by node, registration order within
    unsigned _slotShift = 64;
    bool _indexDirty = true;
    int _dispatching = 0;
    bool _needsSweep = false;  // removals to erase once no dispatch is under way
    bool _enabled = true;
    uint64_t _nextSerial = 1;
    std::vector<Pick> _order;  // reused between dispatches

    RefPtr<Touch> _touch;          // the touch under way
    bool _touchCancelled = false;  // the finger is still down but its touch was taken away
    std::vector<Claim> _claimed;   // in dispatch order
};

}  // namespace eng
