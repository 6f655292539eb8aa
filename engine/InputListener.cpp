/*
 * Creates the four kinds of listener through makeObject; each starts enabled and unregistered, so
 * adding it to a dispatcher is a separate step.
 */
#include "engine/InputListener.h"

namespace eng {

SingleTouchListener* SingleTouchListener::create() {
    return makeObject<SingleTouchListener>();
}

MultiTouchListener* MultiTouchListener::create() {
    return makeObject<MultiTouchListener>();
}

WheelListener* WheelListener::create() {
    return makeObject<WheelListener>();
}

KeyListener* KeyListener::create() {
    return makeObject<KeyListener>();
}

}  // namespace eng
