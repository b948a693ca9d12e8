#pragma once

#include "core/TextLayoutInfo.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerWindow.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>

// Opening and closing the windows of a sticker test; free of X11 so that the
// offscreen tests can share it.
namespace StickerDesktop {

// Closes every top-level window and waits until none is shown, so that the
// next test starts on an empty desktop.
inline void CloseAllWindows()
{
    // Closing one window may delete another (a sticker's palette).
    QList<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        open.append(widget);
    for (const QPointer<QWidget>& widget : open) {
        if (widget)
            widget->close();
    }
    const auto anyVisible = [] {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        return std::any_of(widgets.cbegin(), widgets.cend(), [](const QWidget* w) { return w->isVisible(); });
    };
    QTRY_VERIFY(!anyVisible());
}

// The layout of a text sticker of two black lines, "selectable sticker text"
// and "x".
inline Ostrane::Core::TextLayoutInfo TwoLineTextLayout()
{
    Ostrane::Core::TextLayoutInfo layout;
    const auto line = [](const QString& text) {
        return Ostrane::Core::HtmlLine{{Ostrane::Core::HtmlRun{text, std::nullopt, false, false,
                                                               Ostrane::Core::HtmlColor::FromArgb(qRgb(0, 0, 0))}}};
    };
    layout.Lines = {line(QStringLiteral("selectable sticker text")), line(QStringLiteral("x"))};
    layout.WrapWidth = 600;
    return layout;
}

// A focused image sticker with its content at contentAt, or null when it
// never opened. The wait is long: CI shares two cores among many tests.
inline Ostrane::Windows::StickerWindow* OpenSticker(const QImage& image, const QPoint& contentAt)
{
    using Ostrane::Windows::StickerWindow;
    auto* sticker = new StickerWindow(image);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(contentAt);
    sticker->show();
    Ostrane::Windows::StickerFocusManager::SetFocus(sticker);
    if (!opened.wait(20000))
        return nullptr;
    return sticker;
}

// A focused text sticker of TwoLineTextLayout's lines over image, its content
// at contentAt, once its text has its layout; null when it never got there.
inline Ostrane::Windows::StickerWindow* OpenTwoLineTextSticker(const QImage& image, const QPoint& contentAt)
{
    using Ostrane::Windows::StickerWindow;
    const Tamrix::Test::LogWatch log;
    auto* sticker =
        new StickerWindow(image, QStringLiteral("selectable sticker text\nx"), TwoLineTextLayout(), QImage(), {}, 0);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(contentAt);
    sticker->show();
    Ostrane::Windows::StickerFocusManager::SetFocus(sticker);
    if (!opened.wait(20000))
        return nullptr;
    const bool laidOut = QTest::qWaitFor(
        [&log] { return log.Contains(QStringLiteral("INFO"), QStringLiteral("[缩放诊断] 文本贴图账本收口 账本(")); },
        20000);
    return laidOut ? sticker : nullptr;
}

// The screen point of (x, y) in the sticker text's own layout units: the
// text host pads its layout by 12 and shows it at its view scale.
inline QPoint OnStickerText(Ostrane::Windows::StickerWindow& sticker, double x, double y)
{
    auto* text = sticker.TextBlock();
    return text->mapToGlobal(((QPointF(x, y) + QPointF(12, 12)) * text->ViewScale()).toPoint());
}

} // namespace StickerDesktop
