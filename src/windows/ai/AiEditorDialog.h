#pragma once

#include "controls/SystemMoveGesture.h"

#include <QCoroTask>
#include <QDialog>

class QHBoxLayout;
class QKeyEvent;
class QScrollArea;
class QVBoxLayout;

namespace Ostrane::Controls {
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The frame the AI editor dialogs share: no system chrome, a title bar of
// 48 that moves the window, its close button, a body and the footer with
// "取消" and "保存"; the workspace look; Escape closes unsaved before any
// focused control sees it; shown centred on its owner with no taskbar
// button. The dialogs edit a copy and store nothing. UI thread only.
class AiEditorDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TitleBarHeight = 48;

    bool IsSaved() const { return m_saved; }

    void setVisible(bool visible) override;

    // Shows the dialog modally over its owner and completes when it has
    // closed, with IsSaved. The caller keeps the dialog alive meanwhile.
    QCoro::Task<bool> ShowModalAsync();

protected:
    AiEditorDialog(const QString& systemTitle, int width, QWidget* owner);
    ~AiEditorDialog() override;

    // Puts body between the title bar and the footer; a positive maxHeight
    // lets the body scroll once the window would grow past it.
    void SetBody(QWidget* body, int maxHeight);
    // Height by content, up to the maximum given to SetBody.
    void FitHeight();
    Controls::TextBlock* TitleLine() const { return m_title; }
    // The scroller around a body given a maximum height; null otherwise.
    QScrollArea* BodyScroller() const { return m_scroller; }
    // Puts a button at the footer's start, left of the stretch.
    void AddFooterLeading(QWidget* widget);
    // Saved: closes with IsSaved true.
    void CloseSaved();
    void OnCancelClick();
    virtual void OnSaveClick() = 0;
    // The keys the window takes before the focused control sees them; the
    // frame takes Escape, which closes unsaved.
    virtual bool TakesKey(const QKeyEvent& key) const;
    virtual void OnWindowKeyDown(const QKeyEvent& key);
    // Runs before each show while the dialog is still hidden, before it is
    // placed: the last changes of its size go here.
    virtual void PrepareShow() {}
    // Drops the polish and layout requests queued for a hidden part and the
    // widgets inside it: showing it polishes and lays it out all the same,
    // and left queued they would do so for what nobody sees, before the
    // first paint. Scroll areas keep theirs: they size their content there.
    static void DropQueuedLayoutWork(QWidget& hidden);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The width the body (or its scroller) gets inside the dialog.
    int BodyWidth() const;
    // Before a show: lays out the parts that show with the window, each
    // inside its own widget.
    void SettleParts();

    QWidget* m_titleBar = nullptr;
    Controls::TextBlock* m_title = nullptr;
    QWidget* m_footer = nullptr;
    QHBoxLayout* m_footerButtons = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroller = nullptr;
    QVBoxLayout* m_rows = nullptr;
    int m_maxHeight = 0;
    bool m_saved = false;
    // Placed before its native window was made, for the show under way.
    bool m_placedBeforeCreate = false;
    Controls::SystemMoveGesture m_move;
};

} // namespace Ostrane::Windows
