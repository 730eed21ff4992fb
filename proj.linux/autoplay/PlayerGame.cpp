// The screens around the toys: the loading screen, the home screen's play button, the selector's row
// of signs and the night-sky celebration.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Nodes/CharacterBalloonsNode.h"
#include "Nodes/CharacterSprite.h"
#include "Nodes/LevelButton.h"
#include "Nodes/LevelButtonsMenu.h"
#include "Player.h"
#include "Scenes/GameAScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/Home.h"
#include "Scenes/Loading.h"
#include "Scenes/Selector.h"
#include "Scenes/TransitionLayer.h"
#include "ScreenReading.h"
#include "Utils/AudioEngine.h"
#include "Utils/Utils.h"
#include "engine/SpriteFrameCache.h"

namespace play {

using namespace eng;

namespace {

std::string format(const char* fmt, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

bool settledOn(const std::function<bool()>& screenShows) {
    return screenShows() && !Director::getInstance()->isInTransition();
}

std::string toyName(int level) {
    return level >= 0 && level < static_cast<int>(kLevelNames.size())
               ? kLevelNames[static_cast<size_t>(level)]
               : "?";
}

// Resting: no cross-fade, the row still and taking touches, nothing of the screen's own moving (the
// entrance, a sticker growing, the step on, the board's flicker and its name fading in).
bool atRest(Selector* s) {
    LevelButtonsMenu* row = s->getLevelMenu();
    if (!row || Director::getInstance()->isInTransition() || s->isBusy() || !row->isTouchEnabled() ||
        row->getNumberOfRunningActions() > 0 || s->getNumberOfRunningActions() > 0 ||
        s->getSignBoard()->getNumberOfRunningActions() > 0 ||
        s->getSignText()->getNumberOfRunningActions() > 0 ||
        s->getSignFlicker()->getNumberOfRunningActions() > 0) {
        return false;
    }
    for (const RefPtr<LevelButton>& button : row->getButtons()) {
        Sprite* sticker = button->getDoneSticker();
        if (button->getNumberOfRunningActions() > 0 ||
            (sticker && sticker->getNumberOfRunningActions() > 0)) {
            return false;
        }
    }
    return true;
}

// The toy the sign board names, once its name has faded in.
std::string signName(Selector* s) {
    Sprite* text = s->getSignText();
    if (text->getOpacity() < 255) {
        return "?";
    }
    for (const std::string& name : kLevelNames) {
        RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->findSpriteFrame(name + "-sign.png");
        if (frame && text->isFrameDisplayed(frame.get())) {
            return name;
        }
    }
    return "?";
}

// The toys whose signs wear the done sticker, grown to its size and on the sign, in the row's order
// ("-" for none).
std::string doneList(Selector* s) {
    std::string list;
    for (const RefPtr<LevelButton>& button : s->getLevelMenu()->getButtons()) {
        Sprite* sticker = button->getDoneSticker();
        if (!sticker || !sticker->isVisible() || sticker->getOpacity() < 255 ||
            std::fabs(sticker->getScale() - LevelButton::kStickerScale) > 0.01f ||
            !screenBox(button.get()).containsPoint(centreOf(screenBox(sticker)))) {
            continue;
        }
        list += (list.empty() ? "" : ",") + button->getLevelName();
    }
    return list.empty() ? "-" : list;
}

// The part of a sign the row takes as a press on it (its box shrunk to 75 % about its centre), on screen.
Rect pressArea(const LevelButton* button) {
    const Rect box = screenBox(button);
    return Rect(box.origin.x + 0.125f * box.size.width, box.origin.y + 0.125f * box.size.height,
                0.75f * box.size.width, 0.75f * box.size.height);
}

// Where the row takes touches: above its lowest share of the window, inside the child's reach.
Rect rowTouchZone() {
    const Size view = viewSize();
    const float bottom = LevelButtonsMenu::kTouchZoneBottom * view.height + kEdge;
    return Rect(kEdge, bottom, view.width - 2 * kEdge, view.height - kEdge - bottom);
}

// The middle of the part of a sign's press area the child can reach, if any.
std::optional<Vec2> pressPoint(const LevelButton* button) {
    const Rect a = pressArea(button);
    const Rect z = rowTouchZone();
    const float x0 = std::max(a.getMinX(), z.getMinX()), x1 = std::min(a.getMaxX(), z.getMaxX());
    const float y0 = std::max(a.getMinY(), z.getMinY()), y1 = std::min(a.getMaxY(), z.getMaxY());
    if (x1 - x0 < 10.f || y1 - y0 < 10.f) {
        return std::nullopt;
    }
    return Vec2((x0 + x1) / 2, (y0 + y1) / 2);
}

TransitionLayer* nightSky() {
    return childOf<TransitionLayer>(running<GameDScene>());
}

}  // namespace

// The child taps the logo while it plays, which must not cut it short, and waits for the home screen.
void Player::watchLoading() {
    shot("loading-logo", 2.5);
    wait(2.0);
    header("loading-tapped-at", scriptTime(), "%.4f");
    const Size view = viewSize();
    tap(Vec2(view.width / 2, view.height / 2), "a tap on the logo");
    if (!running<Loading>()) {
        fail("a tap on the playing logo left the loading screen");
    }
    if (!waitUntil([] { return settledOn([] { return running<Home>() != nullptr; }); }, 20.0)) {
        fail("no home screen after the loading screen");
    }
}

// The home screen pans up to the factory; the child presses play once the button is seen.
void Player::pressPlay() {
    RefPtr<Home> home(running<Home>());
    shot("home-village", 1.0);
    auto gone = [&] { return running<Home>() != home.get(); };
    if (!waitUntil([&] { return gone() || (!home->isPlayLocked() && home->getPlayButton()); }, 20.0)) {
        fail("the home screen's play button never came");
    }
    if (gone()) {
        return;
    }
    wait(0.8);  // it fades in over half a second
    shot("home-factory");
    MenuItem* button = home->getPlayButton();
    if (!button || home->isPlayLocked()) {
        fail("the home screen's play button went away while the child looked");
    }
    header("play-pressed-at", scriptTime(), "%.4f");
    if (button->getContentSize().width > 0.f) {
        expectInView(button, "the play button");
        tap(centreOf(screenBox(button)), "the play button");
    } else {
        // Without its picture the button is nowhere to be seen; the home screen then takes a tap
        // on any spot free of decorations, such as where the button stands.
        tap(screenPoint(button), "where the play button stands");
    }
    if (!waitUntil([] { return running<Selector>() != nullptr; }, 5.0)) {
        fail("the play button did not open the selector");
    }
}

LevelButton* Player::buttonOf(Selector* s, int level) const {
    for (const RefPtr<LevelButton>& button : s->getLevelMenu()->getButtons()) {
        if (button->getLevelIndex() == level) {
            return button.get();
        }
    }
    fail("no sign for toy " + toyName(level));
}

// The toy whose sign hangs in the middle, from where the row stands; it must agree with the row's own
// count and stand exactly on its slot.
int Player::centredToy(Selector* s) const {
    LevelButtonsMenu* row = s->getLevelMenu();
    const float r = (row->getBasePosition().x - row->getPositionX()) / row->getSpacing();
    const int level = static_cast<int>(std::lround(r));
    if (level != LevelButtonsMenu::_stepPosition ||
        std::fabs(row->slotX(level) - row->getPositionX()) > 0.5f) {
        fail(format("the row rests at %.2f toys from the first, but counts toy %.0f as centred", r,
                    LevelButtonsMenu::_stepPosition));
    }
    return level;
}

// A selector: waits until it rests, writes what it shows, moves the row one toy at a time to `toy` and
// taps its sign (with no toy, only the look, and a moment's rest). False when the selector went away
// before it rested.
bool Player::chooseOnSelector(const std::string& toy) {
    RefPtr<Selector> s(running<Selector>());
    const int k = ++_selectors;
    const std::string label = "selector" + std::to_string(k) + "-";
    if (k == 1) {
        shot(label + "entrance", 0.9);
    } else {
        shot(label + "sticker-grows", 0.75);
        shot(label + "sticker", 1.3);
        shot(label + "steps-on", 1.5);
    }
    auto gone = [&] { return running<Selector>() != s.get(); };
    if (!waitUntil([&] { return gone() || atRest(s.get()); }, 15.0)) {
        fail("selector " + std::to_string(k) + " never came to rest");
    }
    if (gone()) {
        return false;
    }
    const int arrived = centredToy(s.get());
    std::string line = "# selector " + std::to_string(k) + " arrived-on " + toyName(arrived) + " sign " +
                       signName(s.get()) + " done " + doneList(s.get());
    shot(label + "at-rest");
    note("autoplay: selector " + std::to_string(k) + " arrived-on " + toyName(arrived) + " done " +
         doneList(s.get()));
    if (toy.empty()) {
        _header += line + " moves - chose -\n";
        wait(1.0);
        _end = now();
        return running<Selector>() == s.get() && atRest(s.get());
    }
    const int target = Utils::getLevelIndex(toy);
    std::string moves;
    while (centredToy(s.get()) != target) {
        const int from = centredToy(s.get());
        const int dir = target > from ? 1 : -1;
        moves += (moves.empty() ? "" : ",") + moveRow(s.get(), from, dir) + (dir > 0 ? "+" : "-");
        if (_rowMovesMade++ == 0) {
            shot(label + "mid-scroll", 0.2);
        }
        if (!waitUntil([&] { return atRest(s.get()); }, 10.0)) {
            fail(toy + ": the row never came to rest after a move");
        }
        if (centredToy(s.get()) != from + dir) {
            fail(toy + ": the row went from " + toyName(from) + " to " + toyName(centredToy(s.get())) +
                 ", not one toy on");
        }
    }
    wait(0.5);  // the child reads the board
    expectInView(buttonOf(s.get(), target), toy + ": its centred sign");
    const std::optional<Vec2> at = pressPoint(buttonOf(s.get(), target));
    if (!at) {
        fail(toy + ": its centred sign is out of reach");
    }
    line += " moves " + (moves.empty() ? "-" : moves) + " chose " + toy + " sign " + signName(s.get());
    tap(*at, toy + ": its centred sign");
    if (!s->isBusy() || s->getChosenLevel() != target) {
        fail(toy + ": a tap on its centred sign did not choose it");
    }
    _order.push_back(toy);
    shot(label + "santa-pulls", 2.2);
    _header += line + "\n";
    if (!waitUntil(
            [&] {
                GameAScene* a = running<GameAScene>();
                return a && a->getLevelName() == toy;
            },
            10.0)) {
        fail(toy + ": its task 1 did not start after the choice");
    }
    return true;
}

// One toy on (dir +1) or back (-1), each way of moving the row used in turn in both directions: a tap
// on the neighbour's sign, a flick across the centred sign, a slow drag between the signs. Returns the
// way's name: tap, flick or drag.
std::string Player::moveRow(Selector* s, int from, int dir) {
    const int d = dir > 0 ? 1 : 0;
    int way = 0;
    for (int w = 1; w < 3; ++w) {
        const auto uses = [&](int x) {
            return std::make_pair(_rowMoves[x][d], _rowMoves[x][0] + _rowMoves[x][1]);
        };
        if (uses(w) < uses(way)) {
            way = w;
        }
    }
    ++_rowMoves[way][d];
    LevelButtonsMenu* row = s->getLevelMenu();
    const std::string what = toyName(from) + (dir > 0 ? " to the next toy" : " to the previous toy");
    if (way == 0) {
        const std::optional<Vec2> at = pressPoint(buttonOf(s, from + dir));
        if (!at) {
            fail(what + ": the neighbour's sign is out of reach");
        }
        tap(*at, what + " by a tap on the neighbour's sign");
    } else if (way == 1) {
        flickRow(s, from, dir, what + " by a flick");
    } else {
        // From the gap between the centred sign and the neighbour, across the centred sign: started on
        // no sign, however slow, it is no press.
        const Rect centred = screenBox(buttonOf(s, from));
        const float spacing = row->getSpacing();
        const std::optional<Vec2> onCentred = pressPoint(buttonOf(s, from));
        if (!onCentred) {
            fail(what + ": the centred sign is out of reach");
        }
        const Vec2 start(centred.getMidX() + static_cast<float>(dir) * spacing / 2, onCentred->y);
        for (const RefPtr<LevelButton>& button : row->getButtons()) {
            if (pressArea(button.get()).containsPoint(start)) {
                fail(what + ": the drag would start on a sign");
            }
        }
        if (!rowTouchZone().containsPoint(start)) {
            fail(what + ": the drag would start where the row takes no touch");
        }
        drag(
            start, start - Vec2(static_cast<float>(dir) * 0.6f * spacing, 0.f), s->getBackButton(),
            [row] { return row->getPressedButton() == nullptr; }, [] {}, what + " by a slow drag");
    }
    if (row->getNumberOfRunningActionsByTag(LevelButtonsMenu::kScrollTag) == 0) {
        fail(what + ": the row did not start to move");
    }
    static const char* const kWays[] = {"tap", "flick", "drag"};
    return kWays[way];
}

// A quick swipe over the centred sign, a third of a sign long, fast enough for the row's rule of a
// flick and with steps long enough that the sign lets the press go at once.
void Player::flickRow(Selector* s, int from, int dir, const std::string& what) {
    LevelButtonsMenu* row = s->getLevelMenu();
    const float width = viewSize().width;
    const float threshold = LevelButtonsMenu::kMoveThreshold * width;
    const float length = 0.35f * row->getSpacing();
    const int moves = std::max(2, static_cast<int>(length / (1.5f * threshold)));
    const double elapsed = (moves + 1) * _clock.step();
    if (length / width < 1.5 * elapsed) {
        fail(what + ": a flick this short cannot be quick enough");
    }
    const std::optional<Vec2> start = pressPoint(buttonOf(s, from));
    if (!start) {
        fail(what + ": the centred sign is out of reach");
    }
    touch(ScriptedPhase::Down, *start, what);
    tick();
    Vec2 at = *start;
    for (int k = 1; k <= moves; ++k) {
        at = *start -
             Vec2(static_cast<float>(dir) * length * static_cast<float>(k) / static_cast<float>(moves), 0.f);
        touch(ScriptedPhase::Move, at, what);
        tick();
        if (row->getPressedButton()) {
            touch(ScriptedPhase::Up, at, what);
            tick();
            fail(what + ": the sign kept its press");
        }
    }
    touch(ScriptedPhase::Up, at, what);
    tick();
}

// The night sky over the wrapping screen: the sled crosses, the character rises on its balloons; when
// `tapCharacter`, the child taps it while it hovers and its balloons pop.
void Player::watchCelebration(bool tapCharacter) {
    auto selectorCame = [] { return running<Selector>() != nullptr; };
    if (_disturbed) {
        // Someone else was here: whatever of the show is left, the selector must follow.
        waitUntil([&] { return selectorCame() || (nightSky() && nightSky()->getSled()); }, 30.0);
        if (nightSky()) {
            interlude(_level + " celebration");
        }
        if (!waitUntil(selectorCame, 60.0)) {
            fail(_level + ": the night sky never made way for the selector");
        }
        return;
    }
    if (!waitUntil([] { return nightSky() && nightSky()->getSled(); }, 20.0)) {
        fail(_level + ": no sled crossed the night sky");
    }
    RefPtr<TransitionLayer> night(nightSky());
    RefPtr<CharacterSprite> character(night->getCharacter());
    if (!character) {
        fail(_level + ": no character rose in the night sky");
    }
    interlude(_level + " celebration");
    const double start = scriptTime();
    const std::string label = _level + "-night-";
    shotAt(label + "sled", start + 1.2);
    shotAt(label + "character-rises", start + 2.3);
    shotAt(label + "character-hovers", start + 3.9);
    headerText(
        "celebration",
        std::string(CharacterSprite::kCharacterImages[static_cast<size_t>(character->getCharacterType())]) +
            (tapCharacter ? " tapped" : " watched"));
    if (tapCharacter) {
        if (!waitUntil([&] { return !character->isTouchLocked(); }, 10.0)) {
            fail(_level + ": the character never took a tap");
        }
        wait(0.4);
        expectInView(character.get(), _level + ": the character");
        tap(centreOf(screenBox(character.get())), _level + ": the character");
        if (!character->getBalloons() || !character->getBalloons()->isPopped()) {
            fail(_level + ": a tap on the character popped no balloon");
        }
        shot(label + "balloons-pop", 0.05);
        shot(label + "balloons-burst", 0.25);
        shot(label + "character-falls", 0.6);
    } else {
        shotAt(label + "character-floats-away", start + 5.8);
    }
    if (!waitUntil(selectorCame, 30.0)) {
        fail(_level + ": the night sky never made way for the selector");
    }
}

}  // namespace play
