// The home screen's row of sound switches: one toggle button each for the music and the effects.
// A button shows the switch's state as the audio service reports it ("on" picture at index 0, "off"
// at index 1), flips that switch at once when tapped (music off also stops the song) and reports the
// tap to analytics. The switches live in the audio service, so the menu keeps no state of its own.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/Menu.h"
#include "engine/MenuItem.h"

class SoundMenu : public eng::Menu {
public:
    enum SoundMenuButton : int { kEffects = 0, kMusic = 1, kVoice = 2 };
    // The picture prefixes by button value; the voice switch has no pictures.
    static const std::array<const char*, 2> kSoundButtonAffix;
    // Neighbouring buttons overlap by 10 points.
    static constexpr float kButtonSpacing = -10.f;

    // A menu of the buttons, left to right in the order given; empty when the menu cannot be made.
    static eng::RefPtr<SoundMenu> create(const std::vector<SoundMenuButton>& buttons);

    // Fills the handlers and adds the buttons.
    bool handleInit(const std::vector<SoundMenuButton>& buttons);
    // Makes each button transparent and fades it in over `duration`.
    void fadeIn(float duration);

    // The buttons' handlers, each given the toggle that was tapped (its index already advanced).
    void effectsButtonToggled(eng::Ref* sender);
    void musicButtonToggled(eng::Ref* sender);
    void voiceButtonToggled(eng::Ref* sender);

    // Whether the switch of `button` is on now (false for a value that is no button).
    static bool stateForButton(SoundMenuButton button);
    // The toggles, in the order they were added.
    const std::vector<eng::MenuItemToggle*>& getItems() const { return _items; }
    // The toggle of `button`, or nullptr.
    eng::MenuItemToggle* getButton(SoundMenuButton button) const;

protected:
    SoundMenu() = default;

private:
    void addButtons(const std::vector<SoundMenuButton>& buttons);
    // A toggle showing the switch's state, or empty (logged) when its pictures are missing.
    eng::RefPtr<eng::MenuItemToggle> createButton(SoundMenuButton button);

    std::array<std::function<void(eng::Ref*)>, 3> _handlers;
    std::vector<eng::MenuItemToggle*> _items;  // children: the menu owns them
    std::vector<SoundMenuButton> _itemButtons;
};
