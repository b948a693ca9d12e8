#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>

// Pixels of the root window as the X server shows them, so a test sees what
// reached the screen rather than what a widget would paint.
namespace Tamrix::Test {

inline QColor RootPixel(int x, int y)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixelColor(0, 0);
}

inline QColor RootPixel(const QWidget* widget, QPoint local)
{
    const QPoint global = widget->mapToGlobal(local);
    return RootPixel(global.x(), global.y());
}

inline bool SameColour(const QColor& seen, const QColor& expected, int tolerance)
{
    return std::abs(seen.red() - expected.red()) <= tolerance &&
           std::abs(seen.green() - expected.green()) <= tolerance &&
           std::abs(seen.blue() - expected.blue()) <= tolerance;
}

// Handles events until the screen shows expected at the widget's local point
// (each channel within tolerance); the colour last seen goes to seen.
inline bool WaitForRootColour(const QWidget* widget, QPoint local, const QColor& expected, QColor* seen = nullptr,
                              int tolerance = 2, int timeoutMs = 15000)
{
    QColor last;
    const bool shown = QTest::qWaitFor(
        [&] {
            last = RootPixel(widget, local);
            return SameColour(last, expected, tolerance);
        },
        timeoutMs);
    if (seen)
        *seen = last;
    return shown;
}

} // namespace Tamrix::Test

// Fails the test when the screen does not come to show the colour.
#define TAMRIX_WAIT_ROOT_COLOUR(widget, local, expected)                                                               \
    do {                                                                                                               \
        QColor seen_;                                                                                                  \
        const QColor expected_{expected};                                                                              \
        QVERIFY2(Tamrix::Test::WaitForRootColour((widget), (local), expected_, &seen_),                                \
                 qPrintable(QStringLiteral("%1 at (%2, %3): %4, expected %5")                                          \
                                .arg(QLatin1String(#widget))                                                           \
                                .arg((local).x())                                                                      \
                                .arg((local).y())                                                                      \
                                .arg(seen_.name(QColor::HexArgb), expected_.name(QColor::HexArgb))));                  \
    } while (false)
