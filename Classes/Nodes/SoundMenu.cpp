/*
 * Builds a row of toggles from a list of button values and links each to the audio service. The
 * button value is the index into both the picture prefixes and the handlers, which is why the
 * handlers are filled before any button is made. A tap runs the matching handler, which reads the
 * toggle's new index, writes the switch, silences what was playing if needed and logs the new
 * state. Buttons that cannot be built are skipped, and the row closes up around them.
 */
#include "Nodes/SoundMenu.h"

#include <algorithm>

#include "Utils/AudioEngine.h"
#include "Utils/FlurryWrapper.h"
#include "Utils/Utils.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"
#include "engine/SoundPlayer.h"
#include "engine/Sprite.h"

using namespace eng;

const std::array<const char*, 2> SoundMenu::kSoundButtonAffix = {"effects", "music"};

namespace {

// The switch a toggle now shows: index 0 is the "on" picture.
bool isOn(Ref* sender) {
    // A sender that is not a toggle gives a null cast and counts as off.
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    return toggle && toggle->getSelectedIndex() == 0;
}

RefPtr<MenuItem> pictureItem(const std::string& frameName) {
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(frameName);
    return sprite ? RefPtr<MenuItem>(MenuItemSprite::create(sprite, nullptr)) : nullptr;
}

}  // namespace

RefPtr<SoundMenu> SoundMenu::create(const std::vector<SoundMenuButton>& buttons) {
    RefPtr<SoundMenu> menu(new SoundMenu());
    if (!menu->init()) {
        return nullptr;
    }
    menu->handleInit(buttons);
    return menu;
}

bool SoundMenu::handleInit(const std::vector<SoundMenuButton>& buttons) {
    // The order must follow the enum values, since createButton picks a handler by the button's
    // number.
    _handlers = {[this](Ref* s) { effectsButtonToggled(s); }, [this](Ref* s) { musicButtonToggled(s); },
                 [this](Ref* s) { voiceButtonToggled(s); }};
    addButtons(buttons);
    return true;
}

bool SoundMenu::stateForButton(SoundMenuButton button) {
    switch (button) {
        case kEffects:
            return AudioEngine::getInstance()->isEffectsOn();
        case kMusic:
            return AudioEngine::getInstance()->isMusicOn();
        default:
            return false;
    }
}

RefPtr<MenuItemToggle> SoundMenu::createButton(SoundMenuButton button) {
    // The sign is tested before the cast, as a negative value would turn into a huge size_t.
    // kVoice is 2 and there are two prefixes, so it is turned away here too.
    if (button < 0 || static_cast<size_t>(button) >= kSoundButtonAffix.size()) {
        log("SoundMenu: button %d has no pictures; left out", static_cast<int>(button));
        return nullptr;
    }
    const char* prefix = kSoundButtonAffix[static_cast<size_t>(button)];
    RefPtr<MenuItem> on = pictureItem(formatString("%s_on.png", prefix));
    RefPtr<MenuItem> off = pictureItem(formatString("%s_off.png", prefix));
    if (!on || !off) {
        log("SoundMenu: the %s button lacks a picture; left out", prefix);
        return nullptr;
    }
    RefPtr<MenuItemToggle> toggle =
        MenuItemToggle::createWithCallback(_handlers[static_cast<size_t>(button)], {on, off});
    if (!toggle) {
        return nullptr;
    }
    // Index 0 is the first item passed above, the "on" picture; swapping the two items would
    // invert what isOn reads.
    toggle->setSelectedIndex(stateForButton(button) ? 0 : 1);
    // The two lists grow together, because getButton finds a button in one and returns the toggle
    // at the same index in the other.
    _items.push_back(toggle.get());
    _itemButtons.push_back(button);
    return toggle;
}

void SoundMenu::addButtons(const std::vector<SoundMenuButton>& buttons) {
    float tallest = 0.f;
    float width = 0.f;
    for (SoundMenuButton button : buttons) {
        RefPtr<MenuItemToggle> toggle = createButton(button);
        if (!toggle) {
            continue;
        }
        const Size s = toggle->getContentSize();
        tallest = std::max(tallest, s.height);
        // The spacing is added from the second button on: two buttons 100 wide give 100, then 100
        // + 100 - 10 = 190.
        width += s.width + (width > 0.f ? kButtonSpacing : 0.f);
        addChild(toggle);
    }
    // Only the height is asked for (to stand the row on the screen's edge); the width is the row's.
    setContentSize(Size(width, tallest));
    // The padding has to be the same constant as in the width sum, or the content size would no
    // longer match the row.
    alignItemsHorizontallyWithPadding(kButtonSpacing);
}

MenuItemToggle* SoundMenu::getButton(SoundMenuButton button) const {
    for (size_t i = 0; i < _items.size(); ++i) {
        if (_itemButtons[i] == button) {
            return _items[i];
        }
    }
    return nullptr;
}

void SoundMenu::fadeIn(float duration) {
    for (MenuItemToggle* item : _items) {
        // Starting from 0 matters: a button that is already opaque would show no fade.
        item->setOpacity(0);
        item->runAction(FadeTo::create(duration, 255));
    }
}

void SoundMenu::effectsButtonToggled(Ref* sender) {
    const bool on = isOn(sender);
    AudioEngine::getInstance()->setEffectsOn(on);
    if (!on) {
        // Silence at once: an effect already sounding (Santa's voice, say) stops with the switch.
        SoundPlayer::getInstance()->stopAllEffects();
    }
    FlurryWrapper::logEventParams("OPENING_MUTE_EFFECTS_PRESSED",
                                  Utils::logParamsWithNumberValue("EffectsOn", on));
}

void SoundMenu::musicButtonToggled(Ref* sender) {
    const bool on = isOn(sender);
    // The home screen hears the switch and starts or stops the song.
    AudioEngine::getInstance()->setMusicOn(on);
    if (!on) {
        // The song is stopped directly here, so silence does not depend on anyone else reacting to
        // the switch.
        AudioEngine::getInstance()->stopBackgroundMusic();
    }
    FlurryWrapper::logEventParams("OPENING_MUTE_MUSIC_PRESSED",
                                  Utils::logParamsWithNumberValue("MusicOn", on));
}

void SoundMenu::voiceButtonToggled(Ref* sender) {
    // The toggle's index has already advanced, so this is the state after the tap, and the same
    // value goes to analytics.
    const bool on = isOn(sender);
    AudioEngine::getInstance()->setVoiceOn(on);
    FlurryWrapper::logEventParams("OPENING_MUTE_VOICE_PRESSED",
                                  Utils::logParamsWithNumberValue("VoiceOn", on));
}
