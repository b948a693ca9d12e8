#pragma once

#include "core/translation/TranslationConfig.h"
#include "windows/sticker/StickerSelRange.h"
#include "windows/sticker/StickerTranslationMarks.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <memory>

class QPainter;

namespace Ostrane::Windows {

class OverlayClock;
class StickerTextSelectionController;
class StickerTranslateDot;
class StickerTranslationBubble;
class StickerWindow;
class TextDecorLayer;

// What a sticker draws over its selections besides the live highlight: the
// block marks of a text sticker on TextDecorLayer, and the translation marks
// of both kinds with their underlines, dots and bubble. Underlines and marks
// are worked out at paint time, so they follow zoom and reflow. UI thread.
class StickerTextDecorations final : public QObject
{
    Q_OBJECT

public:
    using MarkPtr = StickerTranslationMarks::MarkPtr;

    StickerTextDecorations(StickerWindow& sticker, StickerTextSelectionController& selection);
    ~StickerTextDecorations() override;

    TextDecorLayer& DecorLayer() const { return *m_decor; }
    StickerTranslationMarks& TranslationMarks() const { return *m_marks; }
    StickerTranslationBubble& Bubble() const { return *m_bubble; }
    StickerTranslateDot* DotOf(const StickerTransMark* mark) const;
    void SetClock(std::shared_ptr<OverlayClock> clock);

    // Marks the ranges of a text sticker (toggling); false when none is left
    // to mark.
    bool ApplyBlockMarks(const QString& kind, const QList<StickerSelRange>& ranges);

    // The translate action on what the selection resolved to: a new mark
    // replaces one over the same selection, its dot opens the bubble and the
    // request starts. None when the selection gives nothing to translate.
    MarkPtr TranslateSelection(const QList<int>& orderedWords, const QList<StickerSelRange>& ranges,
                               const QString& sourceText, const Core::TranslationConfig& config);
    void RemoveTranslateMark(const MarkPtr& mark);
    // The picture changed: word translation marks go.
    void DropWordTransMarksForNewPicture();
    void DisposeTranslateMarks();
    bool HasWordTransMarks() const { return m_marks->HasWordTransMarks(); }

    void RedrawTextDecorations();
    void ScheduleRedraw();
    // The word translation underlines on StickerCanvas (painter in its DIP).
    void PaintWordTranslationUnderlines(QPainter& painter);

    void HideTranslateBubble();
    bool IsBubbleShown() const;
    // The dots, the bubble and its close button take their own pointer input.
    bool IsInTranslateElements(const QWidget* widget) const;
    // The dots, the bubble, its caret and close button.
    QList<QWidget*> FloatWidgets() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintDecor(QPainter& painter);
    void RedrawTranslateMarks();
    void PlaceTransDot(const MarkPtr& mark, const QList<QRectF>& anchors);
    void HideDot(const StickerTransMark* mark);
    QSizeF RootSize() const;
    MarkPtr Find(const StickerTransMark* mark) const;
    void OnMarkChanged(StickerTransMark* mark);
    void OnDotEntered(StickerTransMark* mark);
    void OnBubbleCloseClick();

    StickerWindow& m_sticker;
    StickerTextSelectionController& m_selection;
    TextDecorLayer* m_decor = nullptr;
    StickerTranslationMarks* m_marks = nullptr;
    StickerTranslationBubble* m_bubble = nullptr;
    QHash<const StickerTransMark*, QPointer<StickerTranslateDot>> m_dots;
    bool m_redrawPosted = false;
};

} // namespace Ostrane::Windows
