/*
 * Routes the close button through the virtual onBackButton(), which emits close() unless
 * overridden.
 */
#include "elements/dialogs/Panel.h"

void Panel::backButtonClicked() {
    onBackButton();
}

void Panel::onBackButton() {
    Q_EMIT close();
}
