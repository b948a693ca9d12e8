#pragma once

#include "controls/DeferredRecolour.h"
#include <QWidget>

class QAbstractButton;
class QMenu;
class QWidgetAction;

namespace Ostrane::Controls {

class TextBlock;

// One entry of a flyout menu, shown by a widget action: a text or a header
// widget (a live preview). Styled as "MenuItem": the class "current" marks
// the current entry, the pointer state its hover background. A click raises
// Clicked and closes the menu.
class MenuEntry : public QWidget
{
    Q_OBJECT

public:
    explicit MenuEntry(const QString& text, QWidget* parent = nullptr);
    explicit MenuEntry(QWidget* header, QWidget* parent = nullptr);

    // Adds an entry for this widget to the menu; the menu owns both.
    static QWidgetAction* AddTo(QMenu* menu, MenuEntry* entry);
    // Opens the menu with its top-left corner under the anchor's bottom-left.
    static void OpenUnder(QMenu* menu, QWidget* anchor);
    // A click on the button opens the menu under it.
    static void AttachFlyout(QAbstractButton* button, QMenu* menu);

    QWidget* Header() const { return m_header; }
    TextBlock* Text() const { return m_text; }
    // Simulates the user's click: Clicked, then the menu closes.
    void Click();

signals:
    void Clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Build(QWidget* header);
    void RefreshStyle();

    QWidget* m_header = nullptr;
    TextBlock* m_text = nullptr;
    QBrush m_background;
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
