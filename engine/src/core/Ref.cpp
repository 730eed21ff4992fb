/*
 * Backs weak references with a flag made on demand, which the destructor clears and, if none
 * remain, deletes.
 */
#include "engine/Ref.h"

namespace eng {

Ref::~Ref() {
    if (_weak) {
        _weak->object = nullptr;
        if (_weak->weakCount == 0) {
            delete _weak;
        }
    }
}

detail::WeakFlag* Ref::weakFlag() const {
    if (!_weak) {
        _weak = new detail::WeakFlag{const_cast<Ref*>(this), 0};
    }
    return _weak;
}

}  // namespace eng
