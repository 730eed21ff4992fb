// The node core: coordinate conversion, bounding boxes, child order, stage callbacks, and actions
// and timers held while a node is off the stage.
#include <gtest/gtest.h>

#include "StageTest.h"

#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

class NodeCore : public StageTest {};

// Rotation is in degrees, clockwise when positive; a negative sx or sy mirrors the node.
RefPtr<Node> makeNode(Vec2 pos, Size size, Vec2 anchor, float rotation, float sx, float sy) {
    auto n = Node::create();
    n->setPosition(pos);
    n->setContentSize(size);
    n->setAnchorPoint(anchor);
    n->setRotation(rotation);
    n->setScale(sx, sy);
    return n;
}

void expectNear(const Vec2& a, const Vec2& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

// Records the stage callbacks it gets, in order, into a shared log.
class Recorder : public Node {
public:
    // The log is held by raw pointer, so it must outlive the recorder. The tests declare their log
    // before the nodes, which makes it the last to be destroyed.
    static RefPtr<Recorder> create(std::string name, std::vector<std::string>* log) {
        RefPtr<Recorder> r(new Recorder());
        r->_id = std::move(name);
        r->_log = log;
        return r;
    }
    // Each callback logs before calling Node's version, because that call passes the event on to
    // the children. Logged afterwards, a child's entry would come ahead of its parent's.
    void onEnter() override {
        _log->push_back(_id + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back(_id + ".finish");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _log->push_back(_id + ".exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        _log->push_back(_id + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        _log->push_back(_id + ".cleanup");
        Node::cleanup();
    }
    // Logs the bare id, with no suffix, so a visit leaves just the drawing order in the log.
    void draw(RenderQueue&, const AffineTransform&, uint8_t, const Color3B&) override {
        _log->push_back(_id);
    }

private:
    std::string _id;
    std::vector<std::string>* _log = nullptr;
};

// visit() needs a queue to hand to draw(); this one drops whatever it is given.
class NullQueue : public RenderQueue {
public:
    void submitQuads(const Texture2D*, BlendMode, const Vertex*, int) override {}
};

}  // namespace

TEST_F(NodeCore, ConversionsRoundTripUnderRotationScaleAndAnchor) {
    struct Case {
        const char* name;
        Vec2 pos;
        Vec2 anchor;
        float rotation, sx, sy;
    };
    // The last case mirrors x, turns the other way and scales unevenly, so the inverse must cope
    // with a change of handedness as well.
    const Case kCases[] = {
        {"plain", {10.f, 20.f}, {0.f, 0.f}, 0.f, 1.f, 1.f},
        {"rotated", {300.f, 200.f}, {0.5f, 0.5f}, 37.f, 1.f, 1.f},
        {"scaled", {-50.f, 80.f}, {0.2f, 0.9f}, 0.f, 2.5f, 0.5f},
        {"flipped and turned", {100.f, 100.f}, {1.f, 0.f}, -120.f, -1.f, 1.5f},
    };
    const Vec2 kPoints[] = {{0.f, 0.f}, {13.f, -7.f}, {400.f, 900.f}};
    for (const auto& c : kCases) {
        auto parent = makeNode(c.pos, Size(200.f, 100.f), c.anchor, c.rotation, c.sx, c.sy);
        // The child has its own turn and uneven scale, so each conversion has to combine two
        // different transforms in the right order.
        auto child = makeNode({30.f, 40.f}, Size(50.f, 20.f), {0.5f, 0.5f}, 15.f, 1.2f, 0.8f);
        parent->addChild(child);
        scene->addChild(parent);
        for (const auto& p : kPoints) {
            // World to node and back, then node to world and back with the anchor as origin. A
            // transform that is wrong but invertible would pass both, which is why the anchor is
            // also checked against the child's position below.
            expectNear(child->convertToWorldSpace(child->convertToNodeSpace(p)), p, c.name);
            expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(p)), p, c.name);
        }
        // The child's anchor lands on its position in the parent.
        expectNear(parent->convertToWorldSpace(child->getPosition()),
                   child->convertToWorldSpaceAR(Vec2::ZERO), c.name);
        parent->removeFromParent();
    }
}

TEST_F(NodeCore, RotationIsClockwiseAboutTheAnchor) {
    // 100 x 50 centred on (100, 100), turned 90 degrees clockwise: its bottom-left corner (-50, -25
    // from the anchor) goes to (-25, +50) from it.
    auto n = makeNode({100.f, 100.f}, Size(100.f, 50.f), {0.5f, 0.5f}, 90.f, 1.f, 1.f);
    scene->addChild(n);
    // The anchor sits at (100, 100), and adding (-25, 50) gives (75, 150).
    expectNear(n->convertToWorldSpace(Vec2(0.f, 0.f)), Vec2(75.f, 150.f), "corner");
    // Node space is measured from the bottom-left corner, not the anchor, so the node's position
    // maps to half its size, (50, 25).
    expectNear(n->convertToNodeSpace(Vec2(100.f, 100.f)), Vec2(50.f, 25.f), "anchor");
}

TEST_F(NodeCore, BoundingBoxesOfRotatedAndScaledNodes) {
    struct Case {
        const char* name;
        Vec2 pos;
        Vec2 anchor;
        float rotation, sx, sy;
        Rect expected;
    };
    // The quarter turn swaps the sides: 50 x 100 about (200, 100) starts at (175, 50). The flipped
    // case hangs down from its anchor, from y = 10 to -40, yet its height stays positive. In the
    // last case the y scale of 2 makes a 100 x 100 square, whose diagonal is 141.421, half of it
    // on either side of the origin.
    const Case kCases[] = {
        {"plain", {10.f, 10.f}, {0.f, 0.f}, 0.f, 1.f, 1.f, Rect(10.f, 10.f, 100.f, 50.f)},
        {"centred", {200.f, 100.f}, {0.5f, 0.5f}, 0.f, 1.f, 1.f, Rect(150.f, 75.f, 100.f, 50.f)},
        {"quarter turn", {200.f, 100.f}, {0.5f, 0.5f}, 90.f, 1.f, 1.f, Rect(175.f, 50.f, 50.f, 100.f)},
        {"scaled and flipped", {10.f, 10.f}, {0.f, 0.f}, 0.f, 2.f, -1.f, Rect(10.f, -40.f, 200.f, 50.f)},
        {"eighth turn of a square",
         {0.f, 0.f},
         {0.5f, 0.5f},
         45.f,
         1.f,
         2.f,
         Rect(-70.711f, -70.711f, 141.421f, 141.421f)},
    };
    for (const auto& c : kCases) {
        auto n = makeNode(c.pos, Size(100.f, 50.f), c.anchor, c.rotation, c.sx, c.sy);
        Rect box = n->getBoundingBox();
        // The expected values of the eighth turn are rounded to three decimals, so the tolerance
        // is wider here than in expectNear.
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-2f) << c.name;
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-2f) << c.name;
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-2f) << c.name;
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-2f) << c.name;
    }
}

TEST_F(NodeCore, ChildrenDrawByZThenArrival) {
    std::vector<std::string> log;
    auto parent = Recorder::create("P", &log);
    auto a = Recorder::create("a", &log);
    auto b = Recorder::create("b", &log);
    auto c = Recorder::create("c", &log);
    auto d = Recorder::create("d", &log);
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    parent->reorderChild(a.get(), 1);  // now the latest arrival among z = 1
    NullQueue q;
    parent->visit(q, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    // A child with negative z draws before its parent and the others after it. Between c and a,
    // both at z = 1, the reorder put a last although it was added first.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "P", "d", "c", "a"}));
    // Refused: a second parent, or itself.
    auto other = Node::create();
    other->addChild(a);
    EXPECT_EQ(a->getParent(), parent.get());
    // A node that was its own child would make every walk down the tree endless; the count below
    // stays at the four real children.
    parent->addChild(parent);
    EXPECT_EQ(parent->getChildrenCount(), 4u);
}

TEST_F(NodeCore, AddingAChildKeepsTheTagAndZOrderItAlreadyHas) {
    auto parent = Node::create();
    auto tagged = Node::create();
    tagged->setTag(100);
    tagged->setLocalZOrder(3);
    parent->addChild(tagged);
    EXPECT_EQ(parent->getChildByTag(100), tagged.get());
    EXPECT_EQ(tagged->getLocalZOrder(), 3);
    auto second = Node::create();
    second->setTag(7);
    // This overload sets the z-order but must leave the tag alone, so 7 can still be found below.
    parent->addChild(second, -2);
    EXPECT_EQ(parent->getChildByTag(7), second.get());
    // -2 sorts ahead of 3 although this child came second, and the list is in that order without a
    // visit.
    EXPECT_EQ(parent->getChildren().front().get(), second.get());
}

TEST_F(NodeCore, StageCallbacksInOrder) {
    std::vector<std::string> log;
    auto parent = Recorder::create("P", &log);
    parent->addChild(Recorder::create("C", &log));
    EXPECT_TRUE(log.empty());  // not on the stage yet
    scene->addChild(parent);
    // The whole tree enters before any node hears that the transition has finished.
    EXPECT_EQ(log, (std::vector<std::string>{"P.enter", "C.enter", "P.finish", "C.finish"}));
    EXPECT_TRUE(parent->isRunning());
    log.clear();
    parent->removeFromParent();
    // Leaving runs in three passes over the tree, parent first in each. Cleanup is the last pass,
    // so nodes are already off the stage when it reaches them.
    EXPECT_EQ(log, (std::vector<std::string>{"P.exitStart", "C.exitStart", "P.exit", "C.exit", "P.cleanup",
                                             "C.cleanup"}));
    EXPECT_FALSE(parent->isRunning());
    // The child stays attached to the removed parent, but its running flag must be cleared too.
    EXPECT_FALSE(parent->getChildren()[0]->isRunning());
    log.clear();
    scene->addChild(parent);
    // Passing false leaves out the cleanup pass, so the log below ends with the exits.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"P.enter", "C.enter", "P.finish", "C.finish", "P.exitStart",
                                             "C.exitStart", "P.exit", "C.exit"}));
}

TEST_F(NodeCore, ActionsWaitOffStageAndRunOnceTheNodeEnters) {
    auto node = Node::create();
    // 30 points in 0.5 s is one point for each tick of 1/60 s, so the positions below count the
    // ticks spent on the stage.
    node->runAction(MoveBy::create(0.5f, Vec2(30.f, 0.f)));
    for (int i = 0; i < 10; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.f);
    scene->addChild(node);
    for (int i = 0; i < 10; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    // Ten ticks on the stage give 10 points; had the ten before entering counted as well, this
    // would be 20.
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    // Taken off without cleanup: held where it was; back on: goes on from there.
    node->removeFromParentAndCleanup(false);
    for (int i = 0; i < 10; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    // A held action still counts as running, which tells it apart from one that was stopped.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    // These 20 ticks and the earlier 10 make up the full 0.5 s, so the move ends at 30.
    for (int i = 0; i < 20; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
    // Removed with cleanup: stopped for good.
    node->runAction(MoveBy::create(0.5f, Vec2(30.f, 0.f)));
    // Cleanup is the default when no argument is given. The local reference keeps the node alive,
    // so its action count can still be read.
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}
