#include "windows/ai/AiEditorDialog.h"

#include "controls/BandedScrollBar.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "platform/windows/WindowHelper.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/ai/AiEditorFields.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QCoroSignal>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;

namespace {

const QString CloseGeometry = QStringLiteral("M6 6l12 12 M18 6L6 18");

} // namespace

AiEditorDialog::AiEditorDialog(const QString& systemTitle, int width, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    setWindowTitle(systemTitle);
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(14);
    setFont(font);
    setWindowIcon(Themes::AppIcon::ForWindow(true));
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    setFixedWidth(width);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new Controls::ContinuousBorder;
    surface->setObjectName(QStringLiteral("EditorSurface"));
    surface->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    surface->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    surface->SetBorderThickness(1);
    outer->addWidget(surface);
    auto* content = new QWidget;
    surface->SetChild(content);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);

    m_titleBar = new QWidget;
    m_titleBar->setObjectName(QStringLiteral("TitleBar"));
    m_titleBar->setFixedHeight(TitleBarHeight);
    auto* title = new QHBoxLayout(m_titleBar);
    title->setContentsMargins(20, 0, 6, 0);
    m_title = new TextBlock;
    m_title->setObjectName(QStringLiteral("TxtWindowTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->SetFontSize(14.5);
    m_title->SetFontWeight(600);
    m_title->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    title->addWidget(m_title, 1, Qt::AlignVCenter);
    auto* close = new StyledButton;
    close->setObjectName(QStringLiteral("BtnClose"));
    StyleClasses::Set(close, QStringLiteral("titleIcon"));
    StyleClasses::Set(close, QStringLiteral("closeBtn"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setFocusPolicy(Qt::NoFocus);
    auto* cross = new Controls::StyledPath;
    cross->SetData(CloseGeometry);
    StyleClasses::Set(cross, QStringLiteral("workspaceIcon"));
    cross->SetBoxSize(12, 12);
    close->SetContent(cross);
    connect(close, &QAbstractButton::clicked, this, &AiEditorDialog::OnCancelClick);
    title->addWidget(close, 0, Qt::AlignVCenter);
    m_rows->addWidget(m_titleBar);

    auto* footer = new Controls::ContinuousBorder;
    footer->setObjectName(QStringLiteral("Footer"));
    footer->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    footer->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    footer->SetBorderThickness(QMarginsF(0, 1, 0, 0));
    auto* bar = new QWidget;
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(20, 12, 20, 12);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_footerButtons = buttons;
    StyledButton* cancel =
        AiEditorFields::Button(QStringLiteral("BtnCancel"), QStringLiteral("取消"), QStringLiteral("secondary"));
    StyledButton* save =
        AiEditorFields::Button(QStringLiteral("BtnSave"), QStringLiteral("保存"), QStringLiteral("primary"));
    connect(cancel, &QAbstractButton::clicked, this, &AiEditorDialog::OnCancelClick);
    connect(save, &QAbstractButton::clicked, this, [this] { OnSaveClick(); });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    footer->SetChild(bar);
    m_footer = footer;
    m_rows->addWidget(footer);

    // Keys reach the dialog before the focused control, whichever child
    // holds the focus, rows added later included.
    qApp->installEventFilter(this);
}

AiEditorDialog::~AiEditorDialog()
{
    qApp->removeEventFilter(this);
}

void AiEditorDialog::SetBody(QWidget* body, int maxHeight)
{
    m_maxHeight = maxHeight;
    m_body = body;
    QWidget* shown = body;
    if (maxHeight > 0) {
        auto* scroller = new QScrollArea;
        scroller->setObjectName(QStringLiteral("BodyScroller"));
        scroller->setFrameShape(QFrame::NoFrame);
        // Not a stop of its own: the focus starts at the first field.
        scroller->setFocusPolicy(Qt::NoFocus);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBar(new Controls::BandedScrollBar(Qt::Vertical));
        scroller->setWidgetResizable(true);
        scroller->viewport()->setAutoFillBackground(false);
        body->setAutoFillBackground(false);
        scroller->setWidget(body);
        shown = scroller;
        m_scroller = scroller;
    }
    m_rows->insertWidget(1, shown, 1);
    // The body was built apart: its controls see the dialog's styles only now.
    StyleClasses::RestyleDescendants(this);
    FitHeight();
}

void AiEditorDialog::AddFooterLeading(QWidget* widget)
{
    m_footerButtons->insertWidget(0, widget);
}

namespace {

// The height a widget takes at a width: its texts wrap there.
int HeightAt(const QWidget& widget, int width)
{
    return widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
}

// Forgets the measures kept in a layout and in every item inside it: a row
// shown or hidden while the dialog is hidden tells the layouts above nothing.
void ForgetMeasures(QLayoutItem& item)
{
    item.invalidate();
    if (QLayout* layout = item.layout()) {
        for (int i = 0; QLayoutItem* child = layout->itemAt(i); ++i)
            ForgetMeasures(*child);
    }
}

} // namespace

int AiEditorDialog::BodyWidth() const
{
    // The dialog's fixed width less what the widgets and layouts around the
    // body keep at its sides.
    QWidget* shown = m_scroller != nullptr ? static_cast<QWidget*>(m_scroller) : m_body;
    int width = this->width();
    for (const QWidget* around = shown->parentWidget(); around != nullptr; around = around->parentWidget()) {
        QMargins margins = around->contentsMargins();
        if (const QLayout* layout = around->layout())
            margins += layout->contentsMargins();
        width -= margins.left() + margins.right();
        if (around == this)
            break;
    }
    return width;
}

void AiEditorDialog::FitHeight()
{
    if (m_body == nullptr)
        return;
    // Fitted at the width it is shown at, the body wraps its texts into the
    // lines it shows, and the show lays them out no more.
    if (QLayout* layout = m_body->layout())
        ForgetMeasures(*layout);
    int width = BodyWidth();
    int bodyHeight = HeightAt(*m_body, width);
    const int around = TitleBarHeight + m_footer->sizeHint().height() + 2;
    int height = around + bodyHeight;
    if (m_maxHeight > 0 && height > m_maxHeight) {
        // It scrolls: the bar takes its width from the body.
        height = m_maxHeight;
        width -= m_scroller->verticalScrollBar()->sizeHint().width();
        bodyHeight = HeightAt(*m_body, width);
    }
    m_body->resize(width, bodyHeight);
    setFixedHeight(height);
    if (isVisible())
        return;
    // Laid out now, while hidden, the window shows with nothing left to lay out.
    layout()->activate();
    for (QWidget* part : m_body->findChildren<QWidget*>()) {
        if (part->isHidden())
            DropQueuedLayoutWork(*part);
    }
}

void AiEditorDialog::DropQueuedLayoutWork(QWidget& hidden)
{
    if (qobject_cast<QAbstractScrollArea*>(&hidden) != nullptr)
        return;
    QCoreApplication::removePostedEvents(&hidden, QEvent::PolishRequest);
    QCoreApplication::removePostedEvents(&hidden, QEvent::LayoutRequest);
    for (QObject* child : hidden.children()) {
        if (child->isWidgetType())
            DropQueuedLayoutWork(*static_cast<QWidget*>(child));
    }
}

void AiEditorDialog::SettleParts()
{
    // The deepest first: a layout activated tells the widget around it that
    // its size may have changed, and the show, which goes from the window
    // down, would lay each one out again after the ones inside.
    const QList<QWidget*> parts = findChildren<QWidget*>();
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        if ((*part)->layout() != nullptr && (*part)->window() == this && (*part)->isVisibleTo(this))
            (*part)->layout()->activate();
    }
    layout()->activate();
}

QCoro::Task<bool> AiEditorDialog::ShowModalAsync()
{
    QPointer<AiEditorDialog> self(this);
    setWindowModality(parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    open();
    co_await qCoro(this, &QDialog::finished);
    co_return self && self->IsSaved();
}

void AiEditorDialog::CloseSaved()
{
    m_saved = true;
    accept();
}

void AiEditorDialog::OnCancelClick()
{
    m_saved = false;
    reject();
}

bool AiEditorDialog::TakesKey(const QKeyEvent& key) const
{
    return key.key() == Qt::Key_Escape;
}

void AiEditorDialog::OnWindowKeyDown(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape)
        OnCancelClick();
}

bool AiEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!TakesKey(*key))
            return false;
        // A key arrives as an override, then as the press: both are taken
        // from the focused control, only the press acts.
        event->accept();
        if (type == QEvent::KeyPress)
            OnWindowKeyDown(*key);
        return true;
    }
    if (watched == m_titleBar && m_move.Filter(m_titleBar, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void AiEditorDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        PrepareShow();
        SettleParts();
        // Placed before its native window is made, the window is made where
        // it opens: no move after it goes to the server, and no moved window
        // to answer for at the map.
        m_placedBeforeCreate = !testAttribute(Qt::WA_WState_Created) && !testAttribute(Qt::WA_Moved);
        if (m_placedBeforeCreate) {
            // Centred on its owner, over the toolkit's own place, which is
            // asked for only where there is none.
            if (parentWidget() == nullptr)
                adjustPosition(nullptr);
            QRect placed(pos(), size());
            if (const QWidget* owner = parentWidget())
                placed.moveCenter(owner->window()->frameGeometry().center());
            // The client's place, as a move of the made window gives it.
            setGeometry(placed);
        }
    }
    QDialog::setVisible(visible);
}

void AiEditorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Before the first map the states go out with it, and nothing waits.
    Platform::WindowHelper::HideFromTaskSwitchers(static_cast<Platform::NativeHandle>(winId()));
    if (m_placedBeforeCreate && !event->spontaneous()) {
        m_placedBeforeCreate = false;
        // Not a place the caller chose: the next show places it anew.
        setAttribute(Qt::WA_Moved, false);
        return;
    }
    if (const QWidget* owner = parentWidget()) {
        QRect placed = frameGeometry();
        placed.moveCenter(owner->window()->frameGeometry().center());
        move(placed.topLeft());
    }
}

} // namespace Ostrane::Windows
