#pragma once

// What the result-window tests share: line regions, a picture, the cards'
// texts and clicks through the window's own input.

#include "controls/ContinuousBorder.h"
#include "controls/StyledTextBox.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/OcrWindow.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace OcrWindowTest {

// One region per text, 20 px apart, 16 px tall.
inline QList<Ostrane::Core::Capture::OcrResultBox> Regions(const QStringList& texts, double pitch = 20)
{
    QList<Ostrane::Core::Capture::OcrResultBox> regions;
    for (int i = 0; i < texts.size(); ++i) {
        Ostrane::Core::Capture::OcrResultBox box;
        box.Text = texts.at(i);
        box.Index = i;
        box.Confidence = 0.9f;
        const double top = i * pitch;
        box.Points = {QPointF(0, top), QPointF(100, top), QPointF(100, top + 16), QPointF(0, top + 16)};
        box.Bounds = QRectF(0, top, 100, 16);
        regions.append(box);
    }
    return regions;
}

inline QImage Picture(int width = 160, int height = 200)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

inline QStringList CardTexts(const QList<Ostrane::Windows::OcrLineItem*>& items)
{
    QStringList texts;
    for (const Ostrane::Windows::OcrLineItem* item : items)
        texts.append(item->CurrentText());
    return texts;
}

// The edit box of the card at index.
inline QWidget* EditBox(const Ostrane::Windows::OcrWindow& window, int index)
{
    return window.CardOf(window.LineItems().at(index))->EditBox();
}

// Types text at the end of a card's text in its own edit box, opened by a
// double click and closed with Enter.
inline void AppendToCard(Ostrane::Windows::OcrWindow& window, int index, const QString& text)
{
    QWidget* card = window.CardOf(window.LineItems().at(index))->Card();
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, card->mapTo(&window, QPoint(30, 10)));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == EditBox(window, index), 20000);
    QTest::keyClick(EditBox(window, index), Qt::Key_End);
    QTest::keyClicks(EditBox(window, index), text);
    QTest::keyClick(EditBox(window, index), Qt::Key_Return);
}

// A left click at the middle of the widget, through its window.
inline void Click(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

// The light look, and toasts that stay until the test looks: their timers
// never run out here. Tests change what else they need before setting it.
inline Ostrane::Windows::OcrWindow::Environment QuietEnvironment()
{
    Ostrane::Themes::ThemeResolver::Instance().SetActualVariant(Ostrane::Themes::ThemeVariant::Light);
    Ostrane::Windows::OcrWindow::Environment environment = Ostrane::Windows::OcrWindow::DefaultEnvironment();
    environment.Delay = [](int, QObject*, std::function<void()>) {};
    return environment;
}

// The window's waits, its monotonic clock and its ticks, moved only by the
// test: a whole reflow runs without sleeping.
class ManualWindowTime
{
public:
    // Takes over the waits, the clock and the ticks of environment.
    void Install(Ostrane::Windows::OcrWindow::Environment& environment)
    {
        environment.Delay = [this](int ms, QObject* context, std::function<void()> done) {
            m_waits.append({ms, QPointer<QObject>(context), std::move(done)});
        };
        environment.MonotonicMs = [this] { return m_nowMs; };
        environment.StartTicks = [this](int intervalMs, QObject*, std::function<void()> tick) {
            m_tickInterval = intervalMs;
            m_tick = std::make_shared<std::function<void()>>(std::move(tick));
            return std::function<void()>([this, running = std::weak_ptr(m_tick)] {
                if (running.lock() == m_tick)
                    m_tick.reset();
            });
        };
    }

    qint64 NowMs() const { return m_nowMs; }
    void Advance(qint64 ms) { m_nowMs += ms; }
    void SetNow(qint64 ms) { m_nowMs = ms; }

    // The lengths of the waits not yet over, oldest first.
    QList<int> Pending() const
    {
        QList<int> spans;
        for (const Waiting& waiting : m_waits)
            spans.append(waiting.Ms);
        return spans;
    }
    bool HasPending(int ms) const { return Pending().contains(ms); }

    // Ends the oldest wait of that length, moving the clock by it first.
    bool Fire(int ms)
    {
        for (qsizetype i = 0; i < m_waits.size(); ++i) {
            if (m_waits.at(i).Ms != ms)
                continue;
            const Waiting waiting = m_waits.takeAt(i);
            m_nowMs += ms;
            if (waiting.Context)
                waiting.Done();
            return true;
        }
        return false;
    }

    // Waits for the wait of that length to be asked for, then ends it.
    bool FireWhenPending(int ms, int timeoutMs = 20000)
    {
        if (!QTest::qWaitFor([&] { return HasPending(ms); }, timeoutMs))
            return false;
        return Fire(ms);
    }

    bool Ticking() const { return m_tick != nullptr; }
    int TickInterval() const { return m_tickInterval; }
    // One tick of the running clock at the current time.
    void Tick()
    {
        if (const std::shared_ptr<std::function<void()>> tick = m_tick)
            (*tick)();
    }

private:
    struct Waiting
    {
        int Ms = 0;
        QPointer<QObject> Context;
        std::function<void()> Done;
    };

    QList<Waiting> m_waits;
    qint64 m_nowMs = 100000;
    std::shared_ptr<std::function<void()>> m_tick;
    int m_tickInterval = 0;
};

// Closes the window a test left open and puts the default environment back.
inline void CloseOpenWindow()
{
    using Ostrane::Windows::OcrWindow;
    if (OcrWindow* open = OcrWindow::CurrentInstance()) {
        QPointer<OcrWindow> closing = open;
        open->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    }
    OcrWindow::SetEnvironment(OcrWindow::DefaultEnvironment());
}

} // namespace OcrWindowTest
