#include "controls/annotations/CounterPill.h"

#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/annotations/PillParts.h"
#include "controls/annotations/PillValueFineController.h"
#include "themes/PillStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/WorkspaceMenus.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

namespace {

using Themes::StyleRule;
using Themes::StyleValue;

QList<StyleRule> LocalRules()
{
    StyleRule button;
    button.TypeKey = QStringLiteral("Button");
    button.Classes = {QStringLiteral("pillBtn")};
    button.Setters = {
        {QStringLiteral("Focusable"), StyleValue::Of(false)},
        {QStringLiteral("Width"), StyleValue::Of(20.0)},
        {QStringLiteral("Height"), StyleValue::Of(20.0)},
        {QStringLiteral("MinWidth"), StyleValue::Of(0.0)},
        {QStringLiteral("MinHeight"), StyleValue::Of(0.0)},
        {QStringLiteral("Padding"), StyleValue::Of(QVariant::fromValue(QMarginsF(0, 0, 0, 0)))},
        {QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0x00FFFFFF)))},
        {QStringLiteral("BorderThickness"), StyleValue::Of(0.0)},
        {QStringLiteral("CornerRadius"), StyleValue::Of(QVariant::fromValue(CornerRadius(4)))},
        {QStringLiteral("Cursor"), StyleValue::Of(static_cast<int>(Qt::PointingHandCursor))},
        {QStringLiteral("Foreground"), StyleValue::Of(QBrush(QColor::fromRgba(0xFFFFFFFF)))},
    };
    StyleRule hover = button;
    hover.States = {QStringLiteral("pointerover")};
    hover.Setters = {{QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0x1FFFFFFF)))}};
    StyleRule pressed = button;
    pressed.States = {QStringLiteral("pressed")};
    pressed.Setters = {{QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0x33FFFFFF)))}};
    const StyleValue centred = StyleValue::Of(static_cast<int>(Qt::AlignVCenter));
    const StyleRule text = StyleRule::Of(
        u"TextBlock.pillText", {{QStringLiteral("FontSize"), StyleValue::Of(12.0)},
                                {QStringLiteral("FontWeight"), StyleValue::Of(static_cast<int>(QFont::DemiBold))},
                                {QStringLiteral("Foreground"), StyleValue::Of(QBrush(QColor::fromRgba(0xFFFFFFFF)))},
                                {QStringLiteral("VerticalAlignment"), centred}});
    const StyleRule separator = StyleRule::Of(
        u"Border.pillSep", {{QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0x33FFFFFF)))},
                            {QStringLiteral("VerticalAlignment"), centred}});
    return {text, button, hover.OnPresenters(), pressed.OnPresenters(), separator};
}

void SetOpacity(QWidget* widget, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

CounterPill::CounterPill(QWidget* parent)
    : PillWidget(parent)
{
    setObjectName(QStringLiteral("CounterPillHost"));
    Themes::PillStyles::IncludeInto(this);
    hide();

    m_content = new PillContentPanel(2);
    m_content->setObjectName(QStringLiteral("PillContent"));
    QHBoxLayout* row = m_content->Row();

    StyledButton* minus = Button(QStringLiteral("BtnMinus"), QStringLiteral("编号减 1（Ctrl+滚轮同效）"),
                                 PillParts::Text(QStringLiteral("−"), QStringLiteral("pillText")));
    connect(minus, &QAbstractButton::clicked, this, [this] { emit NumberStepped(-1); });
    row->addWidget(minus);
    m_valueText = PillParts::Text(QStringLiteral("1"), QStringLiteral("pillText"), QStringLiteral("ValueText"));
    auto* valueHolder = new ContinuousBorder;
    valueHolder->setMinimumWidth(18);
    valueHolder->SetPadding(QMarginsF(2, 0, 2, 0));
    valueHolder->SetChild(m_valueText);
    row->addWidget(valueHolder, 0, Qt::AlignVCenter);
    StyledButton* plus = Button(QStringLiteral("BtnPlus"), QStringLiteral("编号加 1（Ctrl+滚轮同效）"),
                                PillParts::Text(QStringLiteral("+"), QStringLiteral("pillText")));
    connect(plus, &QAbstractButton::clicked, this, [this] { emit NumberStepped(1); });
    row->addWidget(plus);

    m_sepCorner = PillParts::Separator(QStringLiteral("SepCorner"));
    m_sepCorner->hide();
    row->addWidget(m_sepCorner);
    m_cornerValue = PillParts::Text(QStringLiteral("100"), QStringLiteral("pillValue"), QStringLiteral("CornerValue"));
    m_groupCorner = PillParts::ValueGroup(
        QStringLiteral("GroupCorner"), QStringLiteral("圆角"), m_cornerValue,
        QStringLiteral("按住数值左右拖动微调（滚轮 ±1）：胶囊两端的圆角，0＝方头、100＝两端全圆"));
    m_groupCorner->hide();
    m_groupCorner->installEventFilter(this);
    row->addWidget(m_groupCorner);

    m_sepTail = PillParts::Separator(QStringLiteral("SepTail"));
    m_sepTail->hide();
    row->addWidget(m_sepTail);
    m_tailIcon = new StyledPath;
    m_tailIcon->setObjectName(QStringLiteral("TailIcon"));
    StyleClasses::Set(m_tailIcon, QStringLiteral("icon"));
    m_tailIcon->SetData(QStringLiteral("M3,10 L13.5,10 M11,6.5 L16,10 L11,13.5"));
    m_tailIcon->SetBoxSize(20, 20);
    m_tailIcon->SetStretch(StyledPath::Stretch::None);
    m_btnTail = Button(QStringLiteral("BtnTail"),
                       QStringLiteral("显示／藏掉整条引线（藏掉只是不画、也点不中，引线那头仍留着）"), m_tailIcon);
    m_btnTail->hide();
    connect(m_btnTail, &QAbstractButton::clicked, this, [this] { emit TailToggled(); });
    row->addWidget(m_btnTail);

    row->addWidget(PillParts::Separator());
    m_noteLabel = PillParts::Text(QStringLiteral("A"), QStringLiteral("pillText"), QStringLiteral("NoteLabel"));
    m_btnNote =
        Button(QStringLiteral("BtnNote"), QStringLiteral("加/改说明文字（同行右排，随圆点一起移动）"), m_noteLabel);
    connect(m_btnNote, &QAbstractButton::clicked, this, &CounterPill::BeginNoteEdit);
    row->addWidget(m_btnNote);
    m_noteBox = new QLineEdit;
    m_noteBox->setObjectName(QStringLiteral("NoteBox"));
    Themes::WorkspaceMenus::IncludeInto(m_noteBox);
    StyleClasses::Set(m_noteBox, QStringLiteral("noteEdit"));
    m_noteBox->setMaxLength(NoteMaxLength);
    m_noteBox->setFixedSize(150, 18);
    m_noteBox->setFrame(false);
    QPalette palette = m_noteBox->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(0x00FFFFFF));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, QColor::fromRgba(0x80797EFE));
    m_noteBox->setPalette(palette);
    m_noteBox->hide();
    m_noteBox->installEventFilter(this);
    row->addWidget(m_noteBox);
    row->addWidget(PillParts::Separator());
    StyledButton* remove = Button(QStringLiteral("BtnDelete"), QStringLiteral("只删这一个序号（区别于工具栏的清空）"),
                                  PillParts::Text(QStringLiteral("×"), QStringLiteral("pillText")));
    connect(remove, &QAbstractButton::clicked, this, [this] { emit DeleteRequested(); });
    row->addWidget(remove);

    m_capsule = PillParts::Capsule(this, m_content);
    // The pill's own styles come after the sheet and win over it whatever
    // its selectors: they sit nearer the row, on the capsule.
    Themes::ThemeStyles::Of(m_capsule).Add(LocalRules());
    const PillParts::FineTexts fine = PillParts::FineLayer(this);
    m_fineLayer = fine.Layer;
    m_fine = new PillValueFineController(m_content, fine.Layer, fine.MinusTwo, fine.MinusOne, fine.Current,
                                         fine.PlusOne, fine.PlusTwo, m_capsule, this);
    m_slot = m_fine->Attach(
        m_groupCorner, m_cornerValue, 0, 100, [this] { return m_corner; }, [this](int value) { ApplyFromFine(value); },
        0.5);
    // The parts were built before they joined the pill and its styles.
    StyleClasses::RestyleDescendants(this);
    Relayout();
}

CounterPill::~CounterPill()
{
    qApp->removeEventFilter(this);
}

StyledButton* CounterPill::Button(const QString& name, const QString& toolTip, QWidget* content)
{
    auto* button = new StyledButton;
    button->setObjectName(name);
    StyleClasses::Set(button, QStringLiteral("pillBtn"));
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    button->SetContent(content);
    return button;
}

QSize CounterPill::sizeHint() const
{
    const QSize capsule = m_capsule->sizeHint();
    return {std::max(MinRootWidth, capsule.width()), std::max(30, capsule.height())};
}

void CounterPill::Relayout()
{
    LayoutMetrics::InvalidateMeasureDeep(m_capsule);
    resize(sizeHint());
    resizeEvent(nullptr);
}

void CounterPill::resizeEvent(QResizeEvent*)
{
    const QRectF bounds = PillBounds();
    m_capsule->setGeometry(bounds.toRect());
    m_fineLayer->setGeometry(rect());
}

QRectF CounterPill::PillBounds() const
{
    const QSize capsule = m_capsule->sizeHint();
    const double w = capsule.width();
    const double h = 30;
    const double rootW = std::max<double>(MinRootWidth, w);
    const double rootH = std::max(h, static_cast<double>(height()));
    return {(std::max(w, rootW) - w) / 2, (std::max(h, rootH) - h) / 2, w, h};
}

void CounterPill::SetState(const QString& label, const QString& note, int capsuleCorner, bool isCapsule, bool hasTail,
                           bool tailShown)
{
    m_valueText->setText(label);
    m_btnTail->setVisible(hasTail);
    m_sepTail->setVisible(hasTail);
    if (hasTail && tailShown != m_tailShown) {
        m_tailShown = tailShown;
        SetOpacity(m_tailIcon, tailShown ? 1.0 : 0.3);
    }
    m_note = note;
    if (m_editing) {
        Relayout();
        return;
    }
    ShowNoteLabel();
    m_groupCorner->setVisible(isCapsule);
    m_sepCorner->setVisible(isCapsule);
    if (isCapsule) {
        const int corner = std::clamp(capsuleCorner, 0, 100);
        if (corner != m_corner) {
            m_corner = corner;
            m_cornerValue->setText(QString::number(corner));
        }
    }
    Relayout();
}

void CounterPill::ShowNoteLabel()
{
    const QString text = m_note.isEmpty() ? QStringLiteral("A") : m_note;
    m_noteLabel->setText(QFontMetrics(m_noteLabel->font()).elidedText(text, Qt::ElideRight, 220));
}

void CounterPill::ApplyFromFine(int value)
{
    const int corner = std::clamp(value, 0, 100);
    if (corner == m_corner)
        return;
    m_corner = corner;
    m_cornerValue->setText(QString::number(corner));
    emit CapsuleCornerChanged(corner);
}

bool CounterPill::IsFineAdjusting() const
{
    return m_fine->IsAdjusting();
}

void CounterPill::CollapseFine()
{
    m_fine->Collapse();
}

void CounterPill::BeginNoteEdit()
{
    if (m_editing)
        return;
    m_fine->Collapse();
    m_editing = true;
    m_noteBox->setText(m_note);
    m_btnNote->hide();
    m_noteBox->show();
    Relayout();
    m_noteBox->setFocus(Qt::OtherFocusReason);
    m_noteBox->selectAll();
    qApp->installEventFilter(this);
}

void CounterPill::EndNoteEdit()
{
    m_editing = false;
    qApp->removeEventFilter(this);
    m_noteBox->hide();
    m_btnNote->show();
    Relayout();
}

void CounterPill::CommitNote()
{
    if (!m_editing)
        return;
    const QString text = m_noteBox->text().trimmed();
    EndNoteEdit();
    if (text == m_note)
        return;
    m_note = text;
    ShowNoteLabel();
    emit NoteCommitted(text);
}

bool CounterPill::TryCommitNoteFromCanvasPress()
{
    if (!m_editing)
        return false;
    CommitNote();
    return true;
}

bool CounterPill::IsInsideNoteBox(const QObject* source) const
{
    for (const QObject* node = source; node; node = node->parent()) {
        if (node == m_noteBox)
            return true;
    }
    return false;
}

bool CounterPill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_noteBox) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitNote();
                return true;
            }
            if (key == Qt::Key_Escape) {
                // Cancels: the typed text is dropped.
                EndNoteEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            CommitNote();
        }
        return false;
    }
    if (watched == m_groupCorner && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        m_fine->Bump(m_slot, delta > 0 ? 1 : -1);
        event->accept();
        return true;
    }
    // Every press of the pill's window while the note is edited.
    if (m_editing && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target->window() != window() || IsInsideNoteBox(watched))
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        const bool canvas = IsCanvasPress && IsCanvasPress(press);
        return TryCommitNoteFromCanvasPress() && canvas;
    }
    return QWidget::eventFilter(watched, event);
}

QSizeF CounterPill::ShowAndMeasure()
{
    show();
    raise();
    Relayout();
    return size();
}

QMetaObject::Connection CounterPill::OnNumberStepped(QObject* context, std::function<void(int)> handler)
{
    return connect(this, &CounterPill::NumberStepped, context, std::move(handler));
}

QMetaObject::Connection CounterPill::OnNoteCommitted(QObject* context, std::function<void(const QString&)> handler)
{
    return connect(this, &CounterPill::NoteCommitted, context, std::move(handler));
}

QMetaObject::Connection CounterPill::OnDeleteRequested(QObject* context, std::function<void()> handler)
{
    return connect(this, &CounterPill::DeleteRequested, context, std::move(handler));
}

QMetaObject::Connection CounterPill::OnCapsuleCornerChanged(QObject* context, std::function<void(int)> handler)
{
    return connect(this, &CounterPill::CapsuleCornerChanged, context, std::move(handler));
}

QMetaObject::Connection CounterPill::OnTailToggled(QObject* context, std::function<void()> handler)
{
    return connect(this, &CounterPill::TailToggled, context, std::move(handler));
}

} // namespace Ostrane::Controls
