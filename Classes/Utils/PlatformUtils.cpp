/*
 * Keeps a registered pointer it never deletes, and falls back to a static base-class object.
 */
#include "Utils/PlatformUtils.h"

PlatformUtils* PlatformUtils::_instance = nullptr;

void PlatformUtils::initInstance(PlatformUtils* instance) {
    _instance = instance;
}

PlatformUtils* PlatformUtils::getInstance() {
    static PlatformUtils fallback;
    return _instance ? _instance : &fallback;
}
