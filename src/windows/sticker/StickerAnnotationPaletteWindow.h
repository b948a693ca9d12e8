#pragma once

#include "platform/native/NativeHandle.h"

#include <QMarginsF>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace Ostrane::Controls {
class AnnotationToolbar;
}

namespace Ostrane::Windows {

// The floating palette of a sticker in annotation mode: one annotation
// toolbar ("Toolbar") in a frameless, topmost window just below the
// sticker's visible content. It is shown without activation and never takes
// the focus, so a click on it leaves the sticker the active window; only a
// text field of the toolbar takes the keyboard, while it is edited.
// UI thread.
class StickerAnnotationPaletteWindow final : public QWidget
{
    Q_OBJECT

public:
    StickerAnnotationPaletteWindow();
    ~StickerAnnotationPaletteWindow() override;

    Controls::AnnotationToolbar& Toolbar() const { return *m_toolbar; }

    void EnsureNoActivateStyle();
    // r: the sticker's visible content (px); scale: its DPI scale.
    void PositionNearSticker(const QRect& r, double scale);
    // Where the window goes: the icon bar's right end on the content's
    // right edge, the visible bar 12 DIP below it, kept inside the work area
    // union (pushed up over the sticker near its bottom, never flipped).
    static QPoint PlacementFor(const QRect& r, double scale, const QMarginsF& inset, double primaryBarRight,
                               const QSizeF& desiredDip, const QRect& workUnion);
    // "-" for no window or when it cannot be read.
    static QString DescribeClass(Platform::NativeHandle window);
    // The input hint and the Qt flags that stand for its extended styles.
    QString StyleDiagnostics() const;
    bool IsTextEditing() const { return m_textEditing; }

signals:
    void ToolbarLayoutChanged();
    void InteractionRequested();
    // The palette had become active (a text field) and is not any more.
    void Deactivated();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPalettePointerPressed(QObject* target);
    void OnCustomColorRequested();
    void BeginTextEditing(QWidget* field);
    void EndTextEditing();

    Controls::AnnotationToolbar* m_toolbar = nullptr;
    QPointer<QWidget> m_editedField;
    bool m_textEditing = false;
    bool m_styled = false;
};

} // namespace Ostrane::Windows
