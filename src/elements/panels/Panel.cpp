#include "elements/panels/Panel.h"

#include "core/events/EventNames.h"

void Panel::backButtonClicked() {
    onBackButton();
}

void Panel::onBackButton() {
    dispatchEvent(MyEvent(EventName::Close));
}
