#include "windows/ai/AiModelDropDownScroller.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QTimer>

#include <exception>

namespace Ostrane::Windows {

AiModelDropDownScroller::AiModelDropDownScroller(QComboBox* combo, QString failurePrefix, FailureDetail detail)
    : QObject(combo)
    , m_combo(combo)
    , m_failurePrefix(std::move(failurePrefix))
    , m_failureDetail(detail)
{
    // The drop-down's own window shows and hides with it.
    m_popup = combo->view()->window();
    if (m_popup && m_popup != combo->window())
        m_popup->installEventFilter(this);
}

bool AiModelDropDownScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popup && event->type() == QEvent::Show) {
        Schedule();
        emit DropDownOpened();
    } else if (watched == m_popup && event->type() == QEvent::Hide) {
        emit DropDownClosed();
    }
    return QObject::eventFilter(watched, event);
}

bool AiModelDropDownScroller::IsDropDownOpen() const
{
    return m_popup && m_popup->isVisible();
}

void AiModelDropDownScroller::Schedule()
{
    if (!m_combo)
        return;
    m_attempts = 0;
    m_hits = 0;
    if (m_timer == nullptr) {
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("DropDownScrollTimer"));
        m_timer->setInterval(IntervalMilliseconds);
        connect(m_timer, &QTimer::timeout, this, &AiModelDropDownScroller::Step);
    }
    m_timer->stop();
    m_timer->start();
    Step();
}

void AiModelDropDownScroller::Step()
{
    try {
        if (!m_combo || !IsDropDownOpen() || m_combo->currentIndex() < 0) {
            Stop();
            return;
        }
        QAbstractItemView* view = m_combo->view();
        const bool realised = view->isVisible() && view->indexAt(QPoint(1, 1)).isValid();
        view->scrollTo(
            m_combo->model()->index(m_combo->currentIndex(), m_combo->modelColumn(), m_combo->rootModelIndex()),
            QAbstractItemView::PositionAtCenter);
        if (realised)
            ++m_hits;
        ++m_attempts;
        if (m_hits >= EnoughHits || m_attempts >= MaxAttempts)
            Stop();
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(m_failurePrefix + (m_failureDetail == FailureDetail::TypeName
                                                     ? Core::ExceptionTypeName(error)
                                                     : QString::fromUtf8(error.what())));
        Stop();
    }
}

void AiModelDropDownScroller::Stop()
{
    m_attempts = 0;
    m_hits = 0;
    if (m_timer != nullptr)
        m_timer->stop();
}

} // namespace Ostrane::Windows
