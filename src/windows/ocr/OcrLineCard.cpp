#include "windows/ocr/OcrLineCard.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "windows/ocr/OcrLineItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::TextBlock;

namespace {

ContinuousBorder* Marker(QWidget* host)
{
    auto* marker = new ContinuousBorder(host);
    marker->SetBackgroundResource(QStringLiteral("OztAccentBrush"));
    marker->SetCornerRadius(Controls::CornerRadius(1));
    marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    marker->hide();
    return marker;
}

ContinuousBorder* TextBadge(const QString& text, double size, const char* brushKey)
{
    auto* caption = new TextBlock(text);
    caption->SetFontSize(size);
    caption->SetForegroundResource(QString::fromLatin1(brushKey));
    caption->setAlignment(Qt::AlignVCenter | Qt::AlignHCenter);
    auto* badge = new ContinuousBorder;
    StyleClasses::Set(badge, QStringLiteral("badge"));
    badge->SetChild(caption);
    badge->hide();
    return badge;
}

QAction* MenuAction(QMenu* menu, const QString& text, const char* gesture = nullptr)
{
    QAction* action = menu->addAction(text);
    if (gesture != nullptr) {
        // Only shown: the window's own key handling acts on these keys.
        action->setShortcut(QKeySequence(QString::fromLatin1(gesture)));
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    return action;
}

} // namespace

OcrLineCard::OcrLineCard(OcrLineItem* item, QWidget* markerHost)
    : m_item(item)
    , m_markerHost(markerHost)
{
    Build();
    connect(item, &OcrLineItem::PropertyChanged, this, &OcrLineCard::OnPropertyChanged);
    for (const char* name : {"IndexNumber", "CurrentText", "IsEditMode", "DropState", "CardOpacity", "CardCursor"})
        OnPropertyChanged(QString::fromLatin1(name));
    OnPropertyChanged(QStringLiteral("IsSelected"));
}

OcrLineCard::~OcrLineCard()
{
    delete m_dropTop.data();
    delete m_dropBottom.data();
}

OcrLineCard* OcrLineCard::Containing(const QWidget* widget)
{
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        if (auto* card = qobject_cast<OcrLineCard*>(const_cast<QWidget*>(at)))
            return card;
    }
    return nullptr;
}

void OcrLineCard::Build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, Gap);
    root->setSpacing(0);

    m_card = new ContinuousBorder;
    m_card->setObjectName(QStringLiteral("LineCard"));
    StyleClasses::Set(m_card, QStringLiteral("lineCard"));
    m_card->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(m_card);

    auto* body = new QWidget;
    m_grid = new QGridLayout(body);
    QGridLayout* grid = m_grid;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 22);
    grid->setColumnStretch(1, 1);

    m_badgeText = new TextBlock;
    StyleClasses::Set(m_badgeText, QStringLiteral("lineBadgeText"));
    m_badgeText->SetFontSize(11);
    m_badgeText->SetFontWeight(600);
    m_badgeText->setAlignment(Qt::AlignCenter);
    auto* badge = new ContinuousBorder;
    StyleClasses::Set(badge, QStringLiteral("lineBadge"));
    badge->setFixedSize(22, 22);
    badge->SetChild(m_badgeText);
    grid->addWidget(badge, 0, 0, Qt::AlignTop);

    m_displayText = new TextBlock;
    m_displayText->setObjectName(QStringLiteral("LineText"));
    m_displayText->setTextFormat(Qt::PlainText);
    m_displayText->setWordWrap(true);
    m_displayText->SetFontSize(13.5);
    m_displayText->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    m_displayText->setContentsMargins(8, 1, 0, 1);
    m_displayText->setMinimumHeight(22);
    m_displayText->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(m_displayText, 0, 1, Qt::AlignTop);

    // The badges' row is built with the first badge; until then its column
    // keeps the row's width.
    grid->setColumnMinimumWidth(2, BadgesLeft);
    m_card->SetChild(body);

    connect(m_card, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ContextMenu()->popup(m_card->mapToGlobal(at)); });
}

void OcrLineCard::BuildMenu()
{
    m_menu = new QMenu(this);
    m_copyLine = MenuAction(m_menu, QStringLiteral("复制本行"));
    m_copyAll = MenuAction(m_menu, QStringLiteral("复制全部文本"));
    m_menu->addSeparator();
    m_editLine = MenuAction(m_menu, QStringLiteral("编辑本行"), "F2");
    m_deleteLine = MenuAction(m_menu, QStringLiteral("删除行"), "Delete");
    m_deleteLine->setProperty(StyleClasses::PropertyName, QStringList{QStringLiteral("danger")});
    connect(m_copyLine, &QAction::triggered, this, &OcrLineCard::CopyLineRequested);
    connect(m_copyAll, &QAction::triggered, this, &OcrLineCard::CopyAllRequested);
    connect(m_editLine, &QAction::triggered, this, &OcrLineCard::EditLineRequested);
    connect(m_deleteLine, &QAction::triggered, this, &OcrLineCard::DeleteLineRequested);
    // Built after the card joined the window: it reads the window's styles now.
    QEvent restyle(QEvent::StyleChange);
    QCoreApplication::sendEvent(m_menu, &restyle);
}

QMenu* OcrLineCard::ContextMenu()
{
    if (m_menu == nullptr)
        BuildMenu();
    return m_menu;
}

QAction* OcrLineCard::CopyLineAction()
{
    ContextMenu();
    return m_copyLine;
}

QAction* OcrLineCard::CopyAllAction()
{
    ContextMenu();
    return m_copyAll;
}

QAction* OcrLineCard::EditLineAction()
{
    ContextMenu();
    return m_editLine;
}

QAction* OcrLineCard::DeleteLineAction()
{
    ContextMenu();
    return m_deleteLine;
}

void OcrLineCard::BuildEditBox()
{
    m_editBox = new Controls::StyledTextBox;
    m_editBox->setObjectName(QStringLiteral("EditBox"));
    StyleClasses::Set(m_editBox, QStringLiteral("ocrEditBox"));
    m_editBox->setMinimumHeight(26);
    m_editBox->hide();
    if (m_item)
        m_editBox->setText(m_item->CurrentText());
    auto* editCell = new QWidget;
    auto* editLayout = new QVBoxLayout(editCell);
    editLayout->setContentsMargins(8, 1, 0, 1);
    editLayout->addWidget(m_editBox);
    editCell->hide();
    m_grid->addWidget(editCell, 0, 1, Qt::AlignTop);
    connect(m_editBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_item)
            m_item->SetCurrentText(text);
    });
    if (m_editBoxFilter)
        m_editBox->installEventFilter(m_editBoxFilter);
    StyleClasses::RestyleDescendants(editCell);
}

void OcrLineCard::BuildMarkers()
{
    if (!m_markerHost || m_dropTop)
        return;
    m_dropTop = Marker(m_markerHost);
    m_dropBottom = Marker(m_markerHost);
    PlaceMarkers();
}

QWidget* OcrLineCard::DropTop()
{
    BuildMarkers();
    return m_dropTop;
}

QWidget* OcrLineCard::DropBottom()
{
    BuildMarkers();
    return m_dropBottom;
}

Controls::StyledTextBox* OcrLineCard::EditBox()
{
    if (m_editBox == nullptr)
        BuildEditBox();
    return m_editBox;
}

void OcrLineCard::SetEditBoxFilter(QObject* filter)
{
    m_editBoxFilter = filter;
    if (m_editBox != nullptr)
        m_editBox->installEventFilter(filter);
}

QHBoxLayout* OcrLineCard::Badges()
{
    if (m_badges == nullptr) {
        auto* badges = new QWidget;
        m_badges = new QHBoxLayout(badges);
        m_badges->setContentsMargins(BadgesLeft, 2, 0, 0);
        m_badges->setSpacing(6);
        m_grid->addWidget(badges, 0, 2, Qt::AlignTop);
        // A shown card would show it only later.
        badges->show();
    }
    return m_badges;
}

QWidget* OcrLineCard::MergeBadge()
{
    if (m_mergeBadge == nullptr) {
        m_mergeBadge = TextBadge(QStringLiteral("松开合并"), 11, "OztBadgeTextBrush");
        Badges()->insertWidget(0, m_mergeBadge);
        StyleClasses::RestyleDescendants(m_mergeBadge);
    }
    return m_mergeBadge;
}

QWidget* OcrLineCard::EditedBadge()
{
    if (m_editedBadge == nullptr) {
        auto* badge = TextBadge(QStringLiteral("已改"), 10, "OztOcrEditBrush");
        badge->SetBackgroundResource(QStringLiteral("OztOcrEditSoftBrush"));
        m_editedBadge = badge;
        Badges()->addWidget(m_editedBadge);
        StyleClasses::RestyleDescendants(m_editedBadge);
    }
    return m_editedBadge;
}

void OcrLineCard::SetCardOpacity(double opacity)
{
    // An effect draws the card through a pass of its own: only a dimmed
    // card has one.
    if (opacity >= 1) {
        if (m_opacity != nullptr) {
            m_card->setGraphicsEffect(nullptr); // deletes it
            m_opacity = nullptr;
        }
        return;
    }
    if (m_opacity == nullptr) {
        m_opacity = new QGraphicsOpacityEffect(m_card);
        m_card->setGraphicsEffect(m_opacity);
    }
    m_opacity->setOpacity(opacity);
}

void OcrLineCard::OnPropertyChanged(const QString& name)
{
    if (!m_item)
        return;
    const OcrLineItem& item = *m_item;
    if (name == QLatin1String("IndexNumber")) {
        m_badgeText->setText(QString::number(item.IndexNumber()));
    } else if (name == QLatin1String("CurrentText")) {
        m_displayText->setText(item.CurrentText());
        if (m_editBox != nullptr && m_editBox->text() != item.CurrentText())
            m_editBox->setText(item.CurrentText());
    } else if (name == QLatin1String("IsEditMode") || name == QLatin1String("IsDisplayMode")) {
        m_displayText->setVisible(item.IsDisplayMode());
        if (m_editBox != nullptr || item.IsEditMode()) {
            EditBox()->parentWidget()->setVisible(item.IsEditMode());
            m_editBox->setVisible(item.IsEditMode());
        }
    } else if (name == QLatin1String("IsDropTop") || name == QLatin1String("IsDropBottom") ||
               name == QLatin1String("DropState")) {
        if (!m_dropTop && !item.IsDropTop() && !item.IsDropBottom())
            return;
        BuildMarkers();
        if (!m_dropTop)
            return;
        PlaceMarkers();
        m_dropTop->setVisible(item.IsDropTop());
        m_dropBottom->setVisible(item.IsDropBottom());
        if (item.IsDropTop())
            m_dropTop->raise();
        if (item.IsDropBottom())
            m_dropBottom->raise();
    } else if (name == QLatin1String("CardOpacity")) {
        SetCardOpacity(item.CardOpacity());
    } else if (name == QLatin1String("CardCursor")) {
        m_card->setCursor(item.CardCursor());
    } else if (name == QLatin1String("IsSelected") || name == QLatin1String("IsHovered") ||
               name == QLatin1String("IsEdited") || name == QLatin1String("IsDragged") ||
               name == QLatin1String("IsDropMerge")) {
        StyleClasses::Set(m_card, QStringLiteral("selected"), item.IsSelected());
        StyleClasses::Set(m_card, QStringLiteral("hovered"), item.IsHovered());
        StyleClasses::Set(m_card, QStringLiteral("edited"), item.IsEdited());
        StyleClasses::Set(m_card, QStringLiteral("dropMerge"), item.IsDropMerge());
        StyleClasses::Set(m_card, QStringLiteral("dragged"), item.IsDragged());
        if (m_mergeBadge != nullptr || item.IsDropMerge())
            MergeBadge()->setVisible(item.IsDropMerge());
        if (m_editedBadge != nullptr || item.IsEdited())
            EditedBadge()->setVisible(item.IsEdited());
    }
}

bool OcrLineCard::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        PlaceMarkers();
        break;
    case QEvent::Hide:
        if (m_dropTop)
            m_dropTop->hide();
        if (m_dropBottom)
            m_dropBottom->hide();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void OcrLineCard::PlaceMarkers()
{
    if (!m_dropTop || !m_dropBottom)
        return;
    // In the host's coordinates: the 2 pixels above the card, and the 2
    // pixels below it, both inside the gaps.
    const QRect at = geometry();
    const int cardBottom = at.top() + at.height() - Gap;
    m_dropTop->setGeometry(at.left() + 2, at.top() - 2, qMax(0, at.width() - 4), 2);
    m_dropBottom->setGeometry(at.left() + 2, cardBottom, qMax(0, at.width() - 4), 2);
}

} // namespace Ostrane::Windows
