#include "controls/annotations/CounterOptionsControl.h"

#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/MenuEntry.h"
#include "controls/MenuFlyoutPresenterStyle.h"
#include "controls/PathMarkup.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/TopLevelPressHook.h"
#include "controls/annotations/ArrowHeadStyleMenu.h"
#include "controls/annotations/ArrowHeadSwatch.h"
#include "controls/annotations/CounterStyleBarPlacement.h"
#include "controls/annotations/CounterSwatch.h"
#include "controls/annotations/ToolOptionParts.h"
#include "core/settings/AppSettings.h"
#include "themes/ToolbarCorners.h"
#include "themes/WorkspaceMenus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace Ostrane::Controls {

using namespace Core::Capture::Annotations;

namespace {

struct CellRow
{
    CounterGlyphShape Glyph;
    CounterFillMode Fill;
    const char16_t* ToolTip;
};

constexpr std::array<CellRow, 7> CellTable{{
    {CounterGlyphShape::Circle, CounterFillMode::Solid, u"圆形 · 实心"},
    {CounterGlyphShape::Circle, CounterFillMode::Outline, u"圆形 · 描边"},
    {CounterGlyphShape::RoundedSquare, CounterFillMode::Solid, u"圆角方形 · 实心"},
    {CounterGlyphShape::RoundedSquare, CounterFillMode::Outline, u"圆角方形 · 描边"},
    {CounterGlyphShape::Capsule, CounterFillMode::Solid, u"胶囊：随编号宽度撑长，两位数与 XIII 不被切字 · 实心"},
    {CounterGlyphShape::Capsule, CounterFillMode::Outline, u"胶囊 · 描边"},
    {CounterGlyphShape::Circle, CounterFillMode::None, u"无底：只留编号文字（自带白色描边）"},
}};

struct SerialRow
{
    CounterSerialKind Kind;
    const char16_t* Name;
    const char16_t* Header;
    const char16_t* ButtonText;
};

constexpr std::array<SerialRow, 4> SerialTable{{
    {CounterSerialKind::Number, u"MiSerialNumber", u"数字 123", u"123"},
    {CounterSerialKind::Letter, u"MiSerialLetter", u"字母 ABC", u"ABC"},
    {CounterSerialKind::Roman, u"MiSerialRoman", u"罗马数字 ⅠⅡⅢ", u"ⅠⅡⅢ"},
    {CounterSerialKind::Chinese, u"MiSerialChinese", u"汉字 一二三", u"一二三"},
}};

std::shared_ptr<void> StartUiTimer(std::chrono::milliseconds delay, std::function<void()> tick)
{
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
    timer->start(delay);
    return timer;
}

// A text tag as an integer in the current culture, as the cells and menu
// items carry their numbers.
std::optional<int> TagNumber(const QObject* source)
{
    const QVariant tag = source->property("Tag");
    if (tag.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const int value = QLocale().toInt(tag.toString(), &ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QWidget* Row(std::initializer_list<QWidget*> children, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child, 0, Qt::AlignCenter);
    return row;
}

template<typename Enum> Enum ParseOr(const QString& text, Enum fallback)
{
    return ParseMember<Enum>(text).value_or(fallback);
}

} // namespace

CounterGlyphShape CounterOptionsControl::CellGlyph(int cell)
{
    return CellTable.at(static_cast<size_t>(cell)).Glyph;
}

CounterFillMode CounterOptionsControl::CellFill(int cell)
{
    return CellTable.at(static_cast<size_t>(cell)).Fill;
}

CounterOptionsControl::CounterOptionsControl(QWidget* parent, TimerStarter timers)
    : QWidget(parent)
    , m_timers(timers ? std::move(timers) : TimerStarter(&StartUiTimer))
    , m_tailHeadMenu(std::make_unique<ArrowHeadStyleMenu>(false, false))
    , m_serialMenu(std::make_unique<QMenu>())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // 1. The style button and its bar.
    m_btnStyle = new StyledButton;
    m_btnStyle->setObjectName(QStringLiteral("BtnStyle"));
    StyleClasses::Set(m_btnStyle, QStringLiteral("tool"));
    m_btnStyle->SetMinWidth(52);
    m_btnStyle->setToolTip(QStringLiteral("序号样式：形状与底色（悬浮即出，点击钉住）"));
    m_currentSwatch = new CounterSwatch;
    m_currentSwatch->setObjectName(QStringLiteral("CurrentSwatch"));
    m_currentSwatch->setFixedSize(18, 18);
    m_currentSwatch->SetRadius(8);
    m_btnStyle->SetContent(Row({m_currentSwatch, ToolOptionParts::Chevron()}, 5));
    m_btnStyle->installEventFilter(this);
    connect(m_btnStyle, &QAbstractButton::clicked, this, &CounterOptionsControl::OnStyleButtonClick);
    layout->addWidget(m_btnStyle, 0, Qt::AlignVCenter);

    m_stylePopupHost = new QWidget;
    m_stylePopupHost->setObjectName(QStringLiteral("StylePopupHost"));
    m_styleBar = new ContinuousBorder(m_stylePopupHost);
    m_styleBar->setObjectName(QStringLiteral("StyleBar"));
    m_styleBar->SetBackgroundResource(QStringLiteral("OztControlBarOuterBrush"));
    m_styleBar->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    m_styleBar->SetPadding(QMarginsF(1, 1, 1, 1));
    m_styleBar->installEventFilter(this);
    auto* inner = new ContinuousBorder;
    inner->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    inner->setMinimumHeight(42);
    auto* cellRow = new QWidget;
    auto* cellLayout = new QHBoxLayout(cellRow);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    cellLayout->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* cell = new StyledButton;
        cell->setObjectName(QStringLiteral("Cell%1").arg(i));
        StyleClasses::Set(cell, QStringLiteral("counterCell"));
        cell->setProperty("Tag", QString::number(i));
        cell->setToolTip(QString::fromUtf16(CellTable[i].ToolTip));
        auto* swatch = new CounterSwatch;
        swatch->setObjectName(QStringLiteral("Swatch%1").arg(i));
        swatch->setFixedSize(20, 20);
        swatch->SetRadius(9);
        swatch->SetGlyph(CellTable[i].Glyph);
        swatch->SetFill(CellTable[i].Fill);
        cell->SetContent(swatch);
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { OnStyleCellClick(cell); });
        if (i == 2 || i == 4 || i == 6)
            cellLayout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);
        cellLayout->addWidget(cell, 0, Qt::AlignVCenter);
        m_cells[static_cast<size_t>(i)] = cell;
        m_cellSwatches[static_cast<size_t>(i)] = swatch;
    }
    inner->SetChild(cellRow);
    m_styleBar->SetChild(inner);
    m_styleBarArrow = new StyledPath(m_stylePopupHost);
    m_styleBarArrow->setObjectName(QStringLiteral("StyleBarArrow"));
    m_styleBarArrow->SetData(QStringLiteral("M0,7 L7,0 L14,7 Z"));
    m_styleBarArrow->SetBoxSize(14, 7);
    m_styleBarArrow->SetStretch(StyledPath::Stretch::None);
    m_styleBarArrow->SetFillResource(QStringLiteral("OztPanelBrush"));
    m_stylePopup = std::make_unique<ToolPopup>(m_stylePopupHost);
    m_stylePopup->SetPlacementTarget(m_btnStyle);
    connect(m_stylePopup.get(), &ToolPopup::Closed, this, [this] { m_pinned = false; });

    // 2, 3. The serial kind.
    layout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);
    m_btnSerialType = new StyledButton;
    m_btnSerialType->setObjectName(QStringLiteral("BtnSerialType"));
    StyleClasses::Set(m_btnSerialType, QStringLiteral("tool"));
    m_btnSerialType->SetMinWidth(46);
    m_btnSerialType->setToolTip(QStringLiteral("序号类型"));
    m_txtSerialType = new TextBlock(QStringLiteral("123"));
    m_txtSerialType->setObjectName(QStringLiteral("TxtSerialType"));
    m_txtSerialType->SetFontSize(12);
    m_btnSerialType->SetContent(Row({m_txtSerialType, ToolOptionParts::Chevron()}, 4));
    for (size_t i = 0; i < SerialTable.size(); ++i) {
        auto* item = new MenuEntry(QString::fromUtf16(SerialTable[i].Header));
        item->setObjectName(QString::fromUtf16(SerialTable[i].Name));
        item->setProperty("Tag", QString::number(i));
        connect(item, &MenuEntry::Clicked, this, [this, item] {
            const auto number = TagNumber(item);
            if (number && *number >= 0 && *number <= 3)
                SelectSerial(SerialTable[static_cast<size_t>(*number)].Kind);
        });
        MenuEntry::AddTo(m_serialMenu.get(), item);
        m_serialItems.append(item);
    }
    MenuFlyoutPresenterStyle::Attach(m_serialItems.first(), {QStringLiteral("compact"), QStringLiteral("centered")});
    MenuEntry::AttachFlyout(m_btnSerialType, m_serialMenu.get());
    layout->addWidget(m_btnSerialType, 0, Qt::AlignVCenter);

    // 4-6. The start value.
    layout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);
    layout->addWidget(ToolOptionParts::Label(QStringLiteral("起始")), 0, Qt::AlignVCenter);
    m_startBox = new StyledTextBox(QStringLiteral("1"));
    m_startBox->setObjectName(QStringLiteral("StartBox"));
    Themes::WorkspaceMenus::IncludeInto(m_startBox);
    StyleClasses::Set(m_startBox, QStringLiteral("toolVal"));
    m_startBox->setFixedSize(34, 28);
    m_startBox->setAlignment(Qt::AlignCenter);
    m_startBox->setToolTip(QStringLiteral("起始值：只影响之后新建的序号，已画好的不动"));
    m_startBox->installEventFilter(this);
    layout->addWidget(m_startBox, 0, Qt::AlignVCenter);

    // 7, 8. The tail head.
    layout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);
    m_btnTailHead = new StyledButton;
    m_btnTailHead->setObjectName(QStringLiteral("BtnTailHead"));
    StyleClasses::Set(m_btnTailHead, QStringLiteral("tool"));
    m_btnTailHead->SetMinWidth(62);
    m_btnTailHead->setToolTip(QStringLiteral("引线箭头：拖出引线时的箭头头型"));
    m_tailHeadSwatch = new ArrowHeadSwatch;
    m_tailHeadSwatch->setObjectName(QStringLiteral("TailHeadSwatch"));
    m_tailHeadSwatch->setFixedSize(40, 16);
    m_tailHeadSwatch->SetDoubleHead(false);
    m_btnTailHead->SetContent(Row({m_tailHeadSwatch, ToolOptionParts::Chevron()}, 4));
    MenuEntry::AttachFlyout(m_btnTailHead, m_tailHeadMenu->Flyout());
    connect(m_tailHeadMenu.get(), &ArrowHeadStyleMenu::Picked, this, [this](ArrowAnnotationStyle style) {
        m_tailHead = style;
        SyncTailHead();
        if (!m_suppress)
            emit TailHeadChanged();
    });
    layout->addWidget(m_btnTailHead, 0, Qt::AlignVCenter);

    // 9-12. The radius.
    layout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);
    layout->addWidget(ToolOptionParts::Label(QStringLiteral("大小")), 0, Qt::AlignVCenter);
    m_radiusSlider = ToolOptionParts::CompactSlider(8, 80, 14);
    m_radiusSlider->setObjectName(QStringLiteral("RadiusSlider"));
    m_radiusSlider->installEventFilter(this);
    layout->addWidget(m_radiusSlider, 0, Qt::AlignVCenter);
    m_radiusText = ToolOptionParts::ValueText(QStringLiteral("14"));
    m_radiusText->setObjectName(QStringLiteral("RadiusText"));
    m_radiusText->setMinimumWidth(24);
    m_radiusText->setContentsMargins(3, 0, 0, 0);
    layout->addWidget(m_radiusText, 0, Qt::AlignVCenter);
    connect(m_radiusSlider, &Slider::ValueChanged, this,
            [this](double value) { m_radiusText->setText(ToolOptionParts::RoundedText(value)); });

    m_rootPress = new TopLevelPressHook(this, [this](QWidget* pressed, QMouseEvent*) { return OnRootPress(pressed); });
    m_rootPress->Install();

    Themes::ToolbarCorners::IncludeInto(this);
    Themes::ToolbarCorners::IncludeInto(m_stylePopupHost);
    // The corners now reach every button under both.
    for (QWidget* root : {static_cast<QWidget*>(this), m_stylePopupHost}) {
        for (auto* button : root->findChildren<StyledButton*>())
            button->RefreshStyle();
    }
    SyncTailHead();
    SyncSerial(CounterSerialKind::Number);
    SyncStyleSelection();
}

CounterOptionsControl::~CounterOptionsControl()
{
    m_openTimer.reset();
    m_closeTimer.reset();
}

CounterStyleSettings CounterOptionsControl::Current() const
{
    CounterStyleSettings style;
    style.Serial = m_serial;
    style.Glyph = m_glyph;
    style.Fill = m_fill;
    style.StartValue = m_startValue;
    style.CapsuleCorner = m_capsuleCorner;
    style.TailHead = m_tailHead;
    return style;
}

void CounterOptionsControl::SetCapsuleCorner(double corner)
{
    m_capsuleCorner = static_cast<float>(std::clamp(corner, 0.0, 100.0));
}

bool CounterOptionsControl::IsStyleBarOpen() const
{
    return m_stylePopup->IsOpen();
}

void CounterOptionsControl::OnStyleHoverEntered()
{
    ScheduleOpen();
}

void CounterOptionsControl::OnStyleHoverExited()
{
    ScheduleClose();
}

void CounterOptionsControl::OnBarHoverEntered()
{
    m_closeTimer.reset();
}

void CounterOptionsControl::OnBarHoverExited()
{
    ScheduleClose();
}

void CounterOptionsControl::ScheduleOpen()
{
    m_closeTimer.reset();
    if (m_pinned)
        return;
    if (!m_stylePopup->IsOpen() && !m_openTimer) {
        m_openTimer = m_timers(OpenDelay, [this] {
            m_openTimer.reset();
            if (!m_pinned)
                ShowStyleBar();
        });
    }
}

void CounterOptionsControl::ScheduleClose()
{
    m_openTimer.reset();
    if (m_pinned)
        return;
    if (m_stylePopup->IsOpen() && !m_closeTimer) {
        m_closeTimer = m_timers(CloseDelay, [this] {
            m_closeTimer.reset();
            if (!m_pinned)
                m_stylePopup->Close();
        });
    }
}

void CounterOptionsControl::OnStyleButtonClick()
{
    if (!m_stylePopup->IsOpen()) {
        m_pinned = true;
        ShowStyleBar();
    } else if (m_pinned) {
        CloseStylePopup();
    } else {
        m_pinned = true;
    }
}

void CounterOptionsControl::CloseStylePopup()
{
    m_openTimer.reset();
    m_closeTimer.reset();
    m_pinned = false;
    m_tailHeadMenu->HideIfOpen();
    BlurStartBox();
    m_stylePopup->Close();
}

void CounterOptionsControl::ShowStyleBar()
{
    const QSize bar = LayoutMetrics::MeasureNow(m_styleBar);
    if (bar.width() <= 0)
        return;
    QWidget* root = m_btnStyle->window();
    if (root == nullptr || m_btnStyle->width() <= 0 || m_btnStyle->height() <= 0) {
        m_stylePopup->Open();
        return;
    }
    const QPointF bottomCenter = m_btnStyle->mapTo(root, QPointF(m_btnStyle->width() / 2.0, m_btnStyle->height()));
    const double top = m_btnStyle->mapTo(root, QPointF(m_btnStyle->width() / 2.0, 0)).y();
    const double left = m_btnStyle->mapTo(root, QPointF(0, 0)).x();
    const auto placement = CounterStyleBarPlacement::Place(bar, root->size(), bottomCenter, top, left, m_allowFlipUp);

    m_stylePopupHost->setFixedSize(bar.width(), bar.height() + 4);
    m_styleBar->setGeometry(0, qRound(placement.BarTopMargin), bar.width(), bar.height());
    if (const auto arrow = PathMarkup::Parse(placement.ArrowData))
        m_styleBarArrow->SetPath(*arrow);
    m_styleBarArrow->move(qRound(placement.ArrowLeftMargin), qRound(placement.ArrowTopMargin));
    m_styleBarArrow->raise();
    m_stylePopup->SetOffsets(placement.HorizontalOffset, placement.VerticalOffset);
    m_stylePopup->Open();
}

void CounterOptionsControl::OnStyleCellClick(StyledButton* cell)
{
    const auto number = TagNumber(cell);
    if (!number || *number < 0 || *number > 6)
        return;
    m_glyph = CellTable[static_cast<size_t>(*number)].Glyph;
    m_fill = CellTable[static_cast<size_t>(*number)].Fill;
    SyncStyleSelection();
    if (!m_suppress)
        emit StyleChanged();
}

void CounterOptionsControl::SelectSerial(CounterSerialKind kind)
{
    if (kind == m_serial)
        return;
    SyncSerial(kind);
    if (!m_suppress)
        emit SerialKindChanged(kind);
}

void CounterOptionsControl::SyncSerial(CounterSerialKind kind)
{
    m_serial = kind;
    QString text = QStringLiteral("123");
    for (size_t i = 0; i < SerialTable.size(); ++i) {
        const bool current = SerialTable[i].Kind == kind;
        if (current)
            text = QString::fromUtf16(SerialTable[i].ButtonText);
        StyleClasses::Set(m_serialItems[static_cast<qsizetype>(i)], QStringLiteral("current"), current);
    }
    m_txtSerialType->setText(text);
    m_currentSwatch->SetSerialKind(kind);
    for (CounterSwatch* swatch : m_cellSwatches)
        swatch->SetSerialKind(kind);
}

void CounterOptionsControl::SyncStyleSelection()
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        StyleClasses::Set(m_cells[i], QStringLiteral("on"),
                          CellTable[i].Glyph == m_glyph && CellTable[i].Fill == m_fill);
    m_currentSwatch->SetGlyph(m_glyph);
    m_currentSwatch->SetFill(m_fill);
}

void CounterOptionsControl::SyncTailHead()
{
    m_tailHeadSwatch->SetHeadStyle(m_tailHead);
    m_tailHeadSwatch->SetDesignedBody(false);
    m_tailHeadMenu->Sync(m_tailHead);
    m_btnTailHead->setToolTip(QStringLiteral("引线箭头：") + ArrowHeadStyleMenu::DisplayName(m_tailHead));
}

void CounterOptionsControl::SetStartValue(int value)
{
    m_startValue = value <= 0 ? 1 : std::min(value, 9999);
    m_startBox->setText(QString::number(m_startValue));
}

void CounterOptionsControl::CommitStartBox()
{
    bool ok = false;
    const int parsed = QLocale::c().toInt(m_startBox->text().trimmed(), &ok);
    if (ok && parsed > 0)
        SetStartValue(parsed);
    else
        m_startBox->setText(QString::number(m_startValue));
}

void CounterOptionsControl::BlurStartBox()
{
    if (m_startBoxFocused && window() != nullptr)
        m_startBox->clearFocus();
}

bool CounterOptionsControl::OnRootPress(QWidget* pressed)
{
    if (m_startBoxFocused && !TopLevelPressHook::IsInside(pressed, m_startBox))
        BlurStartBox();
    return false;
}

void CounterOptionsControl::OnRadiusSliderWheel(QWheelEvent* event)
{
    const int direction = ToolOptionParts::WheelDirection(*event);
    if (direction == 0) {
        event->ignore();
        return;
    }
    const double step = (event->modifiers() & Qt::ShiftModifier ? 8 : 2) * direction;
    const double next = std::clamp(Core::RoundHalfEven(m_radiusSlider->Value()) + step, m_radiusSlider->Minimum(),
                                   m_radiusSlider->Maximum());
    m_radiusSlider->SetValue(next);
    event->accept();
}

bool CounterOptionsControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_btnStyle) {
        if (event->type() == QEvent::Enter)
            OnStyleHoverEntered();
        else if (event->type() == QEvent::Leave)
            OnStyleHoverExited();
    } else if (watched == m_styleBar) {
        if (event->type() == QEvent::Enter)
            OnBarHoverEntered();
        else if (event->type() == QEvent::Leave)
            OnBarHoverExited();
    } else if (watched == m_radiusSlider && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        OnRadiusSliderWheel(wheel);
        return wheel->isAccepted();
    } else if (watched == m_startBox) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_startBoxFocused = true;
            break;
        case QEvent::FocusOut:
            m_startBoxFocused = false;
            CommitStartBox();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                BlurStartBox();
                return true;
            }
            if (key == Qt::Key_Escape) {
                m_startBox->setText(QString::number(m_startValue));
                BlurStartBox();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

void CounterOptionsControl::SyncStyleFromShape(CounterGlyphShape glyph, CounterFillMode fill,
                                               ArrowAnnotationStyle tailHead)
{
    m_suppress = true;
    m_glyph = glyph;
    m_fill = fill;
    m_tailHead = tailHead;
    SyncStyleSelection();
    SyncTailHead();
    m_suppress = false;
}

void CounterOptionsControl::SetAnnotationColor(const QColor& color)
{
    m_currentSwatch->SetColor(color);
    for (CounterSwatch* swatch : m_cellSwatches)
        swatch->SetColor(color);
}

void CounterOptionsControl::ApplyDefaults(const Core::AppSettings* settings)
{
    m_suppress = true;
    const auto clearSuppress = qScopeGuard([this] { m_suppress = false; });
    const bool remember = settings == nullptr || settings->CounterRememberStyle;
    const bool read = remember && settings != nullptr;
    SyncSerial(read ? ParseOr(settings->CounterSerial, CounterSerialKind::Number) : CounterSerialKind::Number);
    m_glyph = read ? ParseOr(settings->CounterGlyph, CounterGlyphShape::Circle) : CounterGlyphShape::Circle;
    m_fill = read ? ParseOr(settings->CounterFill, CounterFillMode::Solid) : CounterFillMode::Solid;
    if (m_fill == CounterFillMode::None)
        m_glyph = CounterGlyphShape::Circle;
    m_capsuleCorner = read ? static_cast<float>(std::clamp(settings->CounterCapsuleCorner, 0.0, 100.0)) : 100.0f;
    m_tailHead = read ? ParseOr(settings->CounterTailHead, ArrowAnnotationStyle::Sharp) : ArrowAnnotationStyle::Sharp;
    SyncStyleSelection();
    SyncTailHead();
    m_radiusSlider->SetValue(
        settings != nullptr ? std::clamp(settings->CounterRadius, m_radiusSlider->Minimum(), m_radiusSlider->Maximum())
                            : 14.0);
    m_radiusText->setText(ToolOptionParts::RoundedText(m_radiusSlider->Value()));
    SetStartValue(1);
    if (settings != nullptr)
        SetAnnotationColor(QColor::fromRgba(static_cast<QRgb>(settings->AnnotationColor)));
}

void CounterOptionsControl::CaptureDefaults(Core::AppSettings* settings) const
{
    if (settings == nullptr)
        return;
    settings->CounterSerial = MemberName(m_serial);
    settings->CounterGlyph = MemberName(m_glyph);
    settings->CounterFill = MemberName(m_fill);
    settings->CounterRadius = m_radiusSlider->Value();
    settings->CounterCapsuleCorner = m_capsuleCorner;
    settings->CounterTailHead = MemberName(m_tailHead);
}

} // namespace Ostrane::Controls
