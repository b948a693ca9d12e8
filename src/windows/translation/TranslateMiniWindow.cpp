#include "windows/translation/TranslateMiniWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/translation/TranslationService.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/native/NativeMethods.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

QPointer<TranslateMiniWindow>& OpenPopup()
{
    static QPointer<TranslateMiniWindow> popup;
    return popup;
}

int Px(double value)
{
    return Core::SaturatingRoundToInt(value);
}

// The screen whose bounds hold the point, else the nearest by centre.
QScreen* PickScreen(const QPoint& point)
{
    QScreen* nearest = nullptr;
    qint64 best = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect b = screen->geometry();
        if (point.x() >= b.x() && point.x() <= b.x() + b.width() && point.y() >= b.y() &&
            point.y() <= b.y() + b.height())
            return screen;
        const qint64 dx = b.x() + b.width() / 2 - point.x(), dy = b.y() + b.height() / 2 - point.y();
        if (!nearest || dx * dx + dy * dy < best) {
            nearest = screen;
            best = dx * dx + dy * dy;
        }
    }
    return nearest ? nearest : QGuiApplication::primaryScreen();
}

} // namespace

TranslateMiniWindow::TranslateMiniWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_target(new QLabel(this))
    , m_source(new QLabel(this))
{
    setObjectName(QStringLiteral("TranslateMiniWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    for (QLabel* label : {m_target, m_source}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_source->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(m_target);
    layout->addWidget(m_source);
    setFixedWidth(444);
}

TranslateMiniWindow* TranslateMiniWindow::ShowForText(const QString& text, const Core::AppSettings& settings,
                                                      const QRect& anchor)
{
    TranslateMiniWindow* popup = OpenPopup();
    if (!popup) {
        popup = new TranslateMiniWindow;
        OpenPopup() = popup;
    }
    popup->RefreshWith(text, settings, anchor);
    popup->show();
    popup->raise();
    return popup;
}

TranslateMiniWindow* TranslateMiniWindow::Open()
{
    return OpenPopup();
}

QString TranslateMiniWindow::SourceText() const
{
    return m_source->text();
}

QString TranslateMiniWindow::TargetText() const
{
    return m_target->text();
}

void TranslateMiniWindow::RefreshWith(const QString& text, const Core::AppSettings& settings, const QRect& anchor)
{
    m_anchor = anchor;
    QPoint cursor;
    m_cursor = Platform::NativeMethods::GetCursorPos(cursor) ? std::optional(cursor) : std::nullopt;
    m_config = settings.ToTranslationConfig();
    m_positionMode = settings.TranslateMiniWindowPosition;
    m_autoClose = settings.TranslateMiniWindowAutoClose;
    m_autoCopy = settings.TranslateMiniWindowAutoCopy;
    m_source->setText(text);
    m_target->clear();
    adjustSize();
    PositionNearAnchor();
    StartTranslation();
}

QPoint TranslateMiniWindow::CardPosition(const QString& mode, const std::optional<QPoint>& cursor, const QRect& anchor,
                                         const QRect& work, const QSize& card, double scale)
{
    const int gap = Px(12 * scale);
    int x = 0, y = 0;
    const QString normalized = Core::AppSettings::NormalizeTranslateMiniWindowPosition(mode);
    if (normalized == u"CenterScreen" || normalized == u"BottomCenter") {
        x = work.x() + std::max(0, (work.width() - card.width()) / 2);
        y = normalized == u"CenterScreen" ? work.y() + std::max(0, (work.height() - card.height()) / 2)
                                          : work.y() + std::max(0, work.height() - card.height() - Px(32 * scale));
    } else if (cursor) {
        x = cursor->x() + gap + card.width() > work.x() + work.width() ? cursor->x() - card.width() - gap
                                                                       : cursor->x() + gap;
        y = cursor->y() + gap + card.height() > work.y() + work.height() ? cursor->y() - card.height() - gap
                                                                         : cursor->y() + gap;
    } else {
        x = anchor.x();
        y = anchor.y() + anchor.height() + gap + card.height() > work.y() + work.height()
                ? anchor.y() - card.height() - gap
                : anchor.y() + anchor.height() + gap;
    }
    x = std::clamp(x, work.x() + gap, std::max(work.x() + gap, work.x() + work.width() - gap - card.width()));
    y = std::clamp(y, work.y() + gap, std::max(work.y() + gap, work.y() + work.height() - gap - card.height()));
    return {x, y};
}

void TranslateMiniWindow::PositionNearAnchor()
{
    const QPoint reference =
        m_cursor.value_or(QPoint(m_anchor.x() + m_anchor.width() / 2, m_anchor.y() + m_anchor.height() / 2));
    QScreen* screen = PickScreen(reference);
    const QRect work = !screen                                 ? QRect(0, 0, 1920, 1080)
                       : screen->availableGeometry().isEmpty() ? screen->geometry()
                                                               : screen->availableGeometry();
    const double scale = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    // Qt places top-level windows in device-independent pixels.
    const QSize card(Px(width() * scale), Px(height() * scale));
    const QRect workPx(Px(work.x() * scale), Px(work.y() * scale), Px(work.width() * scale), Px(work.height() * scale));
    const QPoint at = CardPosition(m_positionMode, m_cursor, m_anchor, workPx, card, scale);
    move((QPointF(at) / scale).toPoint());
}

void TranslateMiniWindow::StartTranslation()
{
    const quint64 run = ++m_run;
    const Core::TranslationConfig& config = m_config;
    if (!config.IsValid()) {
        m_target->setText(QStringLiteral("翻译失败 · 未配置翻译服务密钥，请在设置中配置"));
        emit TranslationFinished();
        return;
    }
    m_target->setText(QStringLiteral("翻译中…"));
    const auto service = std::make_shared<Core::TranslationService>(config);
    const QString text = m_source->text();
    const QPointer<TranslateMiniWindow> self(this);
    const bool autoCopy = m_autoCopy;
    service->TranslateTextAsync(text, std::stop_token())
        .then(this,
              [self, service, run, autoCopy](const Core::TextTranslationResult& result) {
                  if (!self || self->m_run != run)
                      return;
                  if (!result.Success) {
                      const QString message =
                          result.ErrorMessage.isEmpty() ? QStringLiteral("翻译失败") : result.ErrorMessage;
                      self->m_target->setText(QStringLiteral("翻译失败 · ") + message);
                      // The service's message may quote the text: only the code is logged.
                      AppLogger::Warn(QStringLiteral("[翻译] 迷你窗翻译失败 错误码=") +
                                      (result.ErrorCode.isEmpty() ? QStringLiteral("-") : result.ErrorCode));
                  } else {
                      self->m_target->setText(result.Text);
                      if (autoCopy && !result.Text.isEmpty())
                          Core::ClipboardService::SetText(result.Text);
                  }
                  self->adjustSize();
                  self->PositionNearAnchor();
                  emit self->TranslationFinished();
              })
        .onFailed(this, [self, run](const std::exception& exception) {
            if (!self || self->m_run != run)
                return;
            AppLogger::Error(QStringLiteral("TranslateMiniWindow 翻译异常"), exception);
            self->m_target->setText(QStringLiteral("翻译失败 · ") + QString::fromUtf8(exception.what()));
            emit self->TranslationFinished();
        });
}

void TranslateMiniWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TranslateMiniWindow::event(QEvent* event)
{
    // Clicking elsewhere closes the popup when the setting asks for it.
    if (event->type() == QEvent::WindowDeactivate && m_autoClose)
        close();
    return QWidget::event(event);
}

} // namespace Ostrane::Windows
