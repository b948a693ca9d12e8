#pragma once

#include "windows/sticker/StickerTranslationMarks.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace Ostrane::Windows {

class OverlayClock;

// The bubble of a translation mark, with its caret and close button, all in
// the sticker's float overlay: "翻译中…" while the request runs, then the
// translation (or the failure in the error colour) with the language pair,
// the provider and a "复制" link. Every text shows as plain text. Leaving the
// dot, the bubble or the close button hides it 180 ms later unless the
// pointer comes back. UI thread.
class StickerTranslationBubble final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HideDelayMs = 180;
    static constexpr int CopiedMs = 1200;
    static constexpr int MaxLines = 4;

    // parent: the sticker window; rootOrigin: where its root grid starts in it.
    StickerTranslationBubble(QWidget* parent, QPointF rootOrigin);
    ~StickerTranslationBubble() override;

    void SetClock(std::shared_ptr<OverlayClock> clock);

    const StickerTranslationMarks::MarkPtr& BubbleMark() const { return m_mark; }
    bool IsBubbleShown() const { return m_shown; }
    void ShowTranslateBubble(const StickerTranslationMarks::MarkPtr& mark, const QSizeF& root);
    void HideTranslateBubble();
    void UpdateTranslateBubbleContent();
    void PositionTranslateBubble(const QSizeF& root);
    void ScheduleBubbleHide();
    void StopHideTimer();
    // True for the bubble, its caret and close button and what they hold.
    bool Contains(const QWidget* widget) const;

    void OnTranslateCopyTapped();

    QLabel* TextLabel() const { return m_text; }
    QLabel* MetaLabel() const { return m_meta; }
    QWidget* LoadingRow() const { return m_loadingRow; }
    QWidget* MetaRow() const { return m_metaRow; }
    QToolButton* CopyButton() const { return m_copy; }
    QToolButton* CloseButton() const { return m_close; }
    QWidget* Caret() const { return m_caret; }

    // At most MaxLines lines of width, the last one cut with an ellipsis.
    static QString ElideToLines(const QString& text, const QFont& font, int width, int maxLines);

signals:
    void CloseRequested();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetText(const QString& text, bool error);
    // The text keeps the colour of its state in the actual variant.
    void RecolourText();

    QPointF m_rootOrigin;
    std::shared_ptr<OverlayClock> m_clock;
    StickerTranslationMarks::MarkPtr m_mark;
    bool m_shown = false;
    QString m_fullText;
    std::unique_ptr<QObject> m_hideTimer;
    std::unique_ptr<QObject> m_copiedRestore;
    QWidget* m_loadingRow = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_metaRow = nullptr;
    QLabel* m_meta = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_caret = nullptr;
    QWidget* m_loadingDot = nullptr;
    QVariantAnimation* m_pulse = nullptr;
};

} // namespace Ostrane::Windows
