#pragma once

#include "core/settings/AppSettings.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

class QLabel;

namespace Ostrane::Windows {

// The small translation popup that opens beside the pointer (or the anchor)
// for recognised text: the translation above its source text. One popup
// at a time; a new request refills the open one. UI thread.
class TranslateMiniWindow final : public QWidget
{
    Q_OBJECT

public:
    // Reuses or opens the popup near the anchor (screen px), shows it and
    // starts translating.
    static TranslateMiniWindow* ShowForText(const QString& text, const Core::AppSettings& settings,
                                            const QRect& anchor);
    static TranslateMiniWindow* Open();

    QString SourceText() const;
    QString TargetText() const;

    // Where the popup's card goes: the work area of the screen holding the
    // reference point, the position mode and the card size, all in px.
    static QPoint CardPosition(const QString& mode, const std::optional<QPoint>& cursor, const QRect& anchor,
                               const QRect& work, const QSize& card, double scale);

signals:
    void TranslationFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    TranslateMiniWindow();
    void RefreshWith(const QString& text, const Core::AppSettings& settings, const QRect& anchor);
    void PositionNearAnchor();
    void StartTranslation();

    QLabel* m_target = nullptr;
    QLabel* m_source = nullptr;
    Core::TranslationConfig m_config;
    QString m_positionMode;
    bool m_autoClose = true;
    bool m_autoCopy = true;
    QRect m_anchor;
    std::optional<QPoint> m_cursor;
    quint64 m_run = 0;
};

} // namespace Ostrane::Windows
