#pragma once

#include "controls/annotations/PillParts.h"

#include "services/annotation/ICounterPill.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QMouseEvent;
class QWheelEvent;

namespace Ostrane::Controls {

class ContinuousBorder;
class PillContentPanel;
class PillValueFineController;
struct PillValueSlot;
class StyledButton;
class StyledPath;
class TextBlock;

// The pill over a selected counter: steps its number, shows and edits the
// capsule-end rounding of capsule counters (drag or wheel), shows or hides
// its tail, edits its note (at most 40 characters) and deletes it. A view:
// it raises events, the host changes the counter and calls SetState again.
class CounterPill final : public PillWidget, public Services::ICounterPill
{
    Q_OBJECT

public:
    static constexpr int MinRootWidth = 260;
    static constexpr int NoteMaxLength = 40;

    explicit CounterPill(QWidget* parent = nullptr);
    ~CounterPill() override;

    // Tells whether a press that ends note editing landed on the drawing
    // canvas; such a press is then consumed. Unset: never.
    std::function<bool(QMouseEvent*)> IsCanvasPress;

    const QString& Note() const { return m_note; }
    int CornerValue() const { return m_corner; }
    PillValueFineController* FineController() const { return m_fine; }
    PillValueSlot* CornerSlot() const { return m_slot; }
    void ApplyFromFine(int value);
    void BeginNoteEdit();
    void CommitNote();

    void SetState(const QString& label, const QString& note, int capsuleCorner, bool isCapsule, bool hasTail,
                  bool tailShown) override;
    QRectF PillBounds() const override;
    bool IsEditingNote() const override { return m_editing; }
    bool IsFineAdjusting() const override;
    void CollapseFine() override;
    bool TryCommitNoteFromCanvasPress() override;
    bool IsPillVisible() const override { return isVisible(); }
    void HidePill() override { hide(); }
    QSizeF ShowAndMeasure() override;
    void PlaceAt(QPointF topLeft) override { MoveRounded(topLeft); }
    QMetaObject::Connection OnNumberStepped(QObject* context, std::function<void(int)> handler) override;
    QMetaObject::Connection OnNoteCommitted(QObject* context, std::function<void(const QString&)> handler) override;
    QMetaObject::Connection OnDeleteRequested(QObject* context, std::function<void()> handler) override;
    QMetaObject::Connection OnCapsuleCornerChanged(QObject* context, std::function<void(int)> handler) override;
    QMetaObject::Connection OnTailToggled(QObject* context, std::function<void()> handler) override;

    QSize sizeHint() const override;

signals:
    void NumberStepped(int delta);
    void NoteCommitted(const QString& note);
    void DeleteRequested();
    void CapsuleCornerChanged(int corner);
    void TailToggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StyledButton* Button(const QString& name, const QString& toolTip, QWidget* content);
    void EndNoteEdit();
    void ShowNoteLabel();
    bool IsInsideNoteBox(const QObject* source) const;
    void Relayout();

    QString m_note;
    int m_corner = 100;
    bool m_tailShown = true;
    bool m_editing = false;
    PillContentPanel* m_content = nullptr;
    ContinuousBorder* m_capsule = nullptr;
    TextBlock* m_valueText = nullptr;
    QWidget* m_sepCorner = nullptr;
    ContinuousBorder* m_groupCorner = nullptr;
    TextBlock* m_cornerValue = nullptr;
    QWidget* m_sepTail = nullptr;
    StyledButton* m_btnTail = nullptr;
    StyledPath* m_tailIcon = nullptr;
    StyledButton* m_btnNote = nullptr;
    TextBlock* m_noteLabel = nullptr;
    QLineEdit* m_noteBox = nullptr;
    QWidget* m_fineLayer = nullptr;
    PillValueFineController* m_fine = nullptr;
    PillValueSlot* m_slot = nullptr;
};

} // namespace Ostrane::Controls
