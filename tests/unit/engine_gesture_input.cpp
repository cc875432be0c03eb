/*
 * Sends synthetic touch and mouse events through a real Qt Quick window and checks that
 * recognisers on a drawn display and on an ordinary control respond. Setup loads the window, waits
 * until it is exposed, and connects the view and the button to one gesture manager. Each test then
 * creates its recognisers and posts events in window coordinates. Time for the recognisers comes
 * from a manual clock, so a long hold takes no real waiting.
 */
#include "engine/display/DisplayView.h"
#include "engine/display/Quad.h"
#include "engine/gestures/GestureInput.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/LongPressGesture.h"
#include "engine/gestures/ManualGestureClock.h"
#include "engine/gestures/TapGesture.h"

#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a display view (an inner square at 100…200 in a 400 × 400 stage) and a
// control button at 300…380, fed to recognisers through real Qt input events.
class GestureInputTest : public testing::Test {
protected:
    // The ASSERT checks stop the setup at the first failure, since what follows dereferences the
    // window, the view and the button.
    void SetUp() override {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\n"
                          "import QtQuick.Controls\n"
                          "import Pelorin.Engine\n"
                          "Window {\n"
                          "    width: 400; height: 400; visible: true\n"
                          "    DisplayView { objectName: \"view\"; anchors.fill: parent;"
                          " stageWidth: 400; stageHeight: 400 }\n"
                          "    Button { objectName: \"lock\"; x: 300; y: 300; width: 80;"
                          " height: 80 }\n"
                          "}\n",
                          QUrl());
        // The cast gives null if creation failed or the root object is not a window; the
        // component's error text then explains the failure.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Both lookups go by objectName, so these strings must match the ones in the QML above.
        m_view = m_window->findChild<DisplayView *>(QStringLiteral("view"));
        m_button = m_window->findChild<QQuickItem *>(QStringLiteral("lock"));
        ASSERT_TRUE(m_view && m_button);

        m_clock = new ManualGestureClock;
        m_manager.setClock(m_clock);
        m_inner = new DisplayObjectContainer;
        m_inner->setPosition(100, 100);
        m_inner->addChild(new Quad(100, 100, Qt::red));
        m_view->root()->addChild(m_inner);
        GestureInput::forDisplayView(m_view, &m_manager);
        GestureInput::forItem(m_button, &m_manager);
        m_touchscreen = QTest::createTouchDevice();
    }

    // Declared before the window so that it is destroyed after it; members go in reverse order,
    // and QML objects should not outlive their engine.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // This and the button belong to the window's object tree and are only borrowed here.
    DisplayView *m_view = nullptr;
    QQuickItem *m_button = nullptr;
    DisplayObjectContainer *m_inner = nullptr;
    ManualGestureClock *m_clock = nullptr;
    GestureManager m_manager;
    QPointingDevice *m_touchscreen = nullptr;
};

TEST_F(GestureInputTest, TouchOnADisplayReachesItsTap) {
    TapGesture tap(m_inner, &m_manager);
    int taps = 0;
    QObject::connect(&tap, &Gesture::recognized, [&] { ++taps; });
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // press and release arrive as two separate events.
    QTest::touchEvent(m_window.get(), m_touchscreen).press(0, QPoint(150, 150));
    QTest::touchEvent(m_window.get(), m_touchscreen).release(0, QPoint(151, 150));
    EXPECT_EQ(taps, 1);
    // Outside the inner display nothing with a recogniser is hit.
    QTest::touchEvent(m_window.get(), m_touchscreen).press(1, QPoint(50, 50));
    QTest::touchEvent(m_window.get(), m_touchscreen).release(1, QPoint(50, 50));
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureInputTest, MouseClickOnADisplayIsATap) {
    TapGesture tap(m_inner, &m_manager);
    int taps = 0;
    QObject::connect(&tap, &Gesture::recognized, [&] { ++taps; });
    // Press and release both come from this one call, at a point inside the inner square.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(120, 180));
    EXPECT_EQ(taps, 1);
}

// The recognisers must observe the touch without taking it from the button, whose own pressed
// state is checked while the finger is down.
TEST_F(GestureInputTest, ControlKeepsItsOwnHandlingAndReportsAHold) {
    TapGesture tap(m_button, &m_manager);
    LongPressGesture hold(m_button, &m_manager);
    hold.setMinPressDuration(2500);
    std::vector<GestureState> holdStates;
    int taps = 0;
    QObject::connect(&tap, &Gesture::recognized, [&] { ++taps; });
    QObject::connect(&hold, &Gesture::stateChanged,
                     [&](GestureState state) { holdStates.push_back(state); });
    QTest::touchEvent(m_window.get(), m_touchscreen).press(0, QPoint(340, 340));
    EXPECT_TRUE(m_button->property("pressed").toBool());
    // Reaches the hold's full duration at once, so the release that follows ends a hold and must
    // not count as a tap.
    m_clock->advance(2500);
    QTest::touchEvent(m_window.get(), m_touchscreen).release(0, QPoint(340, 340));
    EXPECT_EQ(taps, 0);
    // Began comes when the duration is reached and Ended at the release; the return to Possible
    // leaves the recogniser ready for another press.
    const std::vector<GestureState> expected{GestureState::Began, GestureState::Ended,
                                             GestureState::Possible};
    EXPECT_EQ(holdStates, expected);
}

} // namespace
