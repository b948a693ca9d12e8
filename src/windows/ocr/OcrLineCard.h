#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QGraphicsOpacityEffect;
class QGridLayout;
class QHBoxLayout;
class QMenu;

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledTextBox;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class OcrLineItem;

// The card of one line: a bordered card (named "LineCard") with the line's
// number, its text or its edit box ("EditBox"), the merge and edited badges,
// two drop markers drawn in the gaps to its neighbours, and its context menu.
// Everything it shows follows the item's property changes; typing writes
// the item's text. The edit box, the badges and the menu are built when
// first shown or asked for: most cards never show them, nor the markers.
class OcrLineCard final : public QWidget
{
    Q_OBJECT

public:
    // The gap below every card, in which the markers of both neighbours lie.
    static constexpr int Gap = 3;
    // The space between the text and the badges.
    static constexpr int BadgesLeft = 8;

    // markerHost: the list panel, which draws the markers over the gaps.
    OcrLineCard(OcrLineItem* item, QWidget* markerHost);
    ~OcrLineCard() override;

    // The card whose tree holds widget, or none.
    static OcrLineCard* Containing(const QWidget* widget);

    OcrLineItem* Item() const { return m_item; }
    Controls::ContinuousBorder* Card() const { return m_card; }
    Controls::StyledTextBox* EditBox();
    // The edit box once built, else none.
    Controls::StyledTextBox* BuiltEditBox() const { return m_editBox; }
    // Watches the edit box's events from when it is built.
    void SetEditBoxFilter(QObject* filter);
    Controls::TextBlock* DisplayText() const { return m_displayText; }
    Controls::TextBlock* Badge() const { return m_badgeText; }
    QWidget* MergeBadge();
    QWidget* EditedBadge();
    QWidget* DropTop();
    QWidget* DropBottom();
    QMenu* ContextMenu();
    QAction* CopyLineAction();
    QAction* CopyAllAction();
    QAction* EditLineAction();
    QAction* DeleteLineAction();

signals:
    // The menu's entries, triggered.
    void CopyLineRequested();
    void CopyAllRequested();
    void EditLineRequested();
    void DeleteLineRequested();

protected:
    bool event(QEvent* event) override;

private:
    void Build();
    void BuildEditBox();
    void BuildMarkers();
    void BuildMenu();
    QHBoxLayout* Badges();
    void SetCardOpacity(double opacity);
    void OnPropertyChanged(const QString& name);
    void PlaceMarkers();

    QPointer<OcrLineItem> m_item;
    QPointer<QWidget> m_markerHost;
    QPointer<QObject> m_editBoxFilter;
    QGridLayout* m_grid = nullptr;
    QHBoxLayout* m_badges = nullptr;
    Controls::ContinuousBorder* m_card = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    Controls::TextBlock* m_badgeText = nullptr;
    Controls::TextBlock* m_displayText = nullptr;
    Controls::StyledTextBox* m_editBox = nullptr;
    QWidget* m_mergeBadge = nullptr;
    QWidget* m_editedBadge = nullptr;
    QPointer<QWidget> m_dropTop;
    QPointer<QWidget> m_dropBottom;
    QMenu* m_menu = nullptr;
    QAction* m_copyLine = nullptr;
    QAction* m_copyAll = nullptr;
    QAction* m_editLine = nullptr;
    QAction* m_deleteLine = nullptr;
};

} // namespace Ostrane::Windows
