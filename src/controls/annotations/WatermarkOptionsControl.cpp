#include "controls/annotations/WatermarkOptionsControl.h"

#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/DisabledDimming.h"
#include "controls/MenuEntry.h"
#include "controls/MenuFlyoutPresenterStyle.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/TopLevelPressHook.h"
#include "controls/annotations/ToolOptionParts.h"
#include "core/capture/selection/WatermarkEffect.h"
#include "core/settings/AppSettings.h"
#include "themes/WorkspaceMenus.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrane::Controls {

using Core::Capture::WatermarkEffect;
using Core::Capture::WatermarkPosition;

namespace {

const QString AdjustmentsGlyph =
    QStringLiteral("M4,6 H20 M4,12 H15 M4,18 H10 M17.5,15.5 A2.5,2.5 0 1 1 17.5,20.5 A2.5,2.5 0 1 1 17.5,15.5 Z");

QString TruncatedText(double value)
{
    return QString::number(Core::SaturatingTruncateToInt(value));
}

} // namespace

WatermarkOptionsControl::WatermarkOptionsControl(QWidget* parent)
    : QWidget(parent)
    , m_contentBox(new StyledTextBox)
    , m_overflowHint(new TextBlock(QStringLiteral("…"), m_contentBox))
    , m_btnPosition(new StyledButton)
    , m_txtPosition(new TextBlock(QStringLiteral("平铺")))
    , m_positionMenu(std::make_unique<QMenu>())
    , m_btnAdvanced(new StyledButton)
    , m_advancedPanel(new ContinuousBorder)
    , m_opacitySlider(ToolOptionParts::CompactSlider(5, 100, 30))
    , m_opacityText(ToolOptionParts::ValueText(QStringLiteral("30")))
    , m_sizeSlider(ToolOptionParts::CompactSlider(12, 80, 24))
    , m_sizeText(ToolOptionParts::ValueText(QStringLiteral("24")))
    , m_spacingSlider(ToolOptionParts::CompactSlider(100, 1000, 300))
    , m_spacingText(ToolOptionParts::ValueText(QStringLiteral("300")))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // 1. The text.
    m_contentBox->setObjectName(QStringLiteral("ContentBox"));
    Themes::WorkspaceMenus::IncludeInto(m_contentBox);
    StyleClasses::Set(m_contentBox, QStringLiteral("toolVal"));
    m_contentBox->setFixedSize(110, 28);
    m_contentBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_contentBox->setPlaceholderText(QStringLiteral("水印内容（留空不盖章）"));
    m_contentBox->setToolTip(QStringLiteral("水印文字：留空则不盖章，也不弹提示"));
    m_contentBox->installEventFilter(this);
    m_overflowHint->setObjectName(QStringLiteral("OverflowHint"));
    m_overflowHint->setFixedWidth(12);
    m_overflowHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_overflowHint->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
    m_overflowHint->hide();
    // The box reports its text on a later turn, so a loaded text is seen
    // after ApplyDefaults has returned.
    connect(
        m_contentBox, &QLineEdit::textChanged, this,
        [this] {
            SyncOverflowHint();
            RaiseChanged();
        },
        Qt::QueuedConnection);
    layout->addWidget(m_contentBox, 0, Qt::AlignVCenter);
    layout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);

    // 3. The position.
    m_btnPosition->setObjectName(QStringLiteral("BtnPosition"));
    StyleClasses::Set(m_btnPosition, QStringLiteral("tool"));
    m_btnPosition->setToolTip(QStringLiteral("水印位置"));
    m_txtPosition->setObjectName(QStringLiteral("TxtPosition"));
    m_txtPosition->SetFontSize(12);
    auto* positionContent = new QWidget;
    auto* positionRow = new QHBoxLayout(positionContent);
    positionRow->setContentsMargins(0, 0, 0, 0);
    positionRow->setSpacing(4);
    positionRow->addWidget(m_txtPosition, 0, Qt::AlignVCenter);
    positionRow->addWidget(ToolOptionParts::Chevron(), 0, Qt::AlignVCenter);
    m_btnPosition->SetContent(positionContent);
    for (int value = 0; value <= static_cast<int>(WatermarkPosition::Center); ++value) {
        const auto position = static_cast<WatermarkPosition>(value);
        auto* item = new MenuEntry(WatermarkEffect::DisplayName(position));
        connect(item, &MenuEntry::Clicked, this, [this, position] { ChoosePosition(position); });
        MenuEntry::AddTo(m_positionMenu.get(), item);
        m_positionItems.append(item);
    }
    MenuFlyoutPresenterStyle::Attach(m_positionItems.first(), {QStringLiteral("compact"), QStringLiteral("centered")});
    MenuEntry::AttachFlyout(m_btnPosition, m_positionMenu.get());
    layout->addWidget(m_btnPosition, 0, Qt::AlignVCenter);
    layout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);

    // 5. The advanced popup.
    m_btnAdvanced->setObjectName(QStringLiteral("BtnAdvanced"));
    StyleClasses::Set(m_btnAdvanced, QStringLiteral("toolIcon"));
    StyleClasses::Set(m_btnAdvanced, QStringLiteral("outlined"));
    m_btnAdvanced->setToolTip(QStringLiteral("不透明度、大小与间距"));
    auto* glyph = new StyledPath;
    StyleClasses::Set(glyph, QStringLiteral("icon"));
    glyph->SetData(AdjustmentsGlyph);
    m_btnAdvanced->SetContent(glyph);
    layout->addWidget(m_btnAdvanced, 0, Qt::AlignVCenter);

    m_advancedPanel->setObjectName(QStringLiteral("AdvancedPanel"));
    StyleClasses::Set(m_advancedPanel, QStringLiteral("textPopupPanel"));
    m_advancedPanel->SetCornerRadiusResource(QStringLiteral("OztRadiusToolPanel"));
    auto* stack = new QWidget;
    stack->setFixedWidth(210);
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    m_opacitySlider->setObjectName(QStringLiteral("OpacitySlider"));
    m_opacityText->setObjectName(QStringLiteral("OpacityText"));
    m_sizeSlider->setObjectName(QStringLiteral("SizeSlider"));
    m_sizeText->setObjectName(QStringLiteral("SizeText"));
    m_spacingSlider->setObjectName(QStringLiteral("SpacingSlider"));
    m_spacingText->setObjectName(QStringLiteral("SpacingText"));
    m_spacingSlider->SetTickFrequency(10);
    rows->addWidget(SliderRow(QStringLiteral("透明"),
                              QStringLiteral("整枚水印的不透明度：5–100%，最低 5% 而不是 0，避免盖出完全看不见的东西"),
                              m_opacitySlider, m_opacityText));
    rows->addWidget(SliderRow(QStringLiteral("大小"),
                              QStringLiteral("字高，按成品图像像素算：2 倍缩放屏上截的图，水印相对画面一样大"),
                              m_sizeSlider, m_sizeText));
    m_spacingRow =
        SliderRow(QStringLiteral("间距"), QStringLiteral("只作用在平铺档：100%＝一格正好装下一个水印，越大越稀"),
                  m_spacingSlider, m_spacingText);
    m_spacingRow->setObjectName(QStringLiteral("SpacingRow"));
    StyleClasses::Set(m_spacingRow, QStringLiteral("dimWhenDisabled"));
    DisabledDimming::Attach(m_spacingRow);
    rows->addWidget(m_spacingRow);
    m_advancedPanel->SetChild(stack);
    m_advancedPopup = std::make_unique<ToolPopup>(m_advancedPanel);
    m_advancedPopup->SetPlacementTarget(m_btnAdvanced);
    m_advancedPopup->SetOffsets(0, 4);

    m_dismissHook = new TopLevelPressHook(this, [this](QWidget* pressed, QMouseEvent* event) {
        return OnDismissPress(pressed, event->globalPosition().toPoint());
    });
    connect(m_advancedPopup.get(), &ToolPopup::Opened, m_dismissHook, &TopLevelPressHook::Install);
    connect(m_advancedPopup.get(), &ToolPopup::Closed, m_dismissHook, &TopLevelPressHook::Remove);
    connect(m_btnAdvanced, &QAbstractButton::clicked, this,
            [this] { m_advancedPopup->SetOpen(!m_advancedPopup->IsOpen()); });

    for (auto [slider, text] : {std::pair{m_opacitySlider, m_opacityText}, std::pair{m_sizeSlider, m_sizeText},
                                std::pair{m_spacingSlider, m_spacingText}}) {
        connect(slider, &Slider::ValueChanged, this, [this, text](double value) {
            text->setText(TruncatedText(value));
            RaiseChanged();
        });
    }
    SyncPosition();
}

WatermarkOptionsControl::~WatermarkOptionsControl() = default;

QWidget* WatermarkOptionsControl::SliderRow(const QString& label, const QString& toolTip, Slider* slider,
                                            TextBlock* value)
{
    auto* row = new QWidget;
    row->setFixedHeight(28);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setColumnMinimumWidth(0, 48);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 30);
    grid->addWidget(ToolOptionParts::Label(label, toolTip, 0), 0, 0, Qt::AlignVCenter);
    slider->setMinimumWidth(0);
    slider->setMaximumWidth(QWIDGETSIZE_MAX);
    grid->addWidget(slider, 0, 1, Qt::AlignVCenter);
    value->setFixedWidth(30);
    grid->addWidget(value, 0, 2, Qt::AlignVCenter);
    return row;
}

bool WatermarkOptionsControl::HasContent() const
{
    return !m_contentBox->text().isEmpty();
}

void WatermarkOptionsControl::ChoosePosition(WatermarkPosition position)
{
    m_position = position;
    SyncPosition();
    RaiseChanged();
}

void WatermarkOptionsControl::RaiseChanged()
{
    if (!m_suppress)
        emit Changed();
}

void WatermarkOptionsControl::SyncPosition()
{
    m_txtPosition->setText(WatermarkEffect::DisplayName(m_position));
    for (int i = 0; i < m_positionItems.size(); ++i)
        StyleClasses::Set(m_positionItems[i], QStringLiteral("current"), i == static_cast<int>(m_position));
    const bool tile = m_position == WatermarkPosition::Tile;
    m_spacingRow->setEnabled(tile);
    m_btnAdvanced->setToolTip(tile ? QStringLiteral("不透明度、大小与间距")
                                   : QStringLiteral("不透明度与大小（间距只作用在平铺档）"));
}

void WatermarkOptionsControl::SyncOverflowHint()
{
    // The inner width: less the one-pixel border and the padding each side.
    const QMargins padding = m_contentBox->textMargins();
    const double available = m_contentBox->width() - 2 - padding.left() - padding.right() - 12;
    const QString text = m_contentBox->text();
    bool overflow = false;
    if (!text.isEmpty() && available > 0) {
        QString trimmed = text;
        while (!trimmed.isEmpty() && trimmed.back().isSpace())
            trimmed.chop(1);
        overflow = QFontMetricsF(m_contentBox->font()).horizontalAdvance(trimmed) > available;
    }
    m_overflowHint->setGeometry(m_contentBox->width() - 14, 0, 12, m_contentBox->height());
    m_overflowHint->setVisible(overflow);
}

void WatermarkOptionsControl::ClosePopups()
{
    m_advancedPopup->Close();
    if (m_positionMenu->isVisible())
        m_positionMenu->hide();
}

bool WatermarkOptionsControl::OnDismissPress(QWidget* pressed, const QPoint& globalPosition)
{
    if (!m_spacingRow->isEnabled() && m_spacingRow->isVisible()) {
        const QRect row(m_spacingRow->mapToGlobal(QPoint(0, 0)), m_spacingRow->size());
        if (globalPosition.x() >= row.left() && globalPosition.x() <= row.left() + row.width() &&
            globalPosition.y() >= row.top() && globalPosition.y() <= row.top() + row.height())
            return true;
    }
    if (TopLevelPressHook::IsInside(pressed, m_btnAdvanced))
        return false;
    if (TopLevelPressHook::IsInside(pressed, m_advancedPanel))
        return false;
    m_advancedPopup->Close();
    return false;
}

bool WatermarkOptionsControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_contentBox) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_contentFocused = true;
            break;
        case QEvent::FocusOut:
            m_contentFocused = false;
            break;
        case QEvent::Resize:
            SyncOverflowHint();
            break;
        default:
            break;
        }
    }
    return false;
}

void WatermarkOptionsControl::hideEvent(QHideEvent* event)
{
    m_dismissHook->Remove();
    QWidget::hideEvent(event);
}

void WatermarkOptionsControl::ApplyDefaults(const Core::AppSettings* settings)
{
    if (settings == nullptr)
        return;
    m_suppress = true;
    const auto clearSuppress = qScopeGuard([this] { m_suppress = false; });
    m_contentBox->setText(settings->WatermarkText);
    m_position = WatermarkEffect::TryParsePosition(settings->WatermarkPosition).value_or(WatermarkPosition::Tile);
    m_opacitySlider->SetValue(std::clamp(settings->WatermarkOpacity, 5, 100));
    m_sizeSlider->SetValue(std::clamp(settings->WatermarkSize, 12, 80));
    m_spacingSlider->SetValue(std::clamp(settings->WatermarkSpacing, 100, 1000));
    m_opacityText->setText(TruncatedText(m_opacitySlider->Value()));
    m_sizeText->setText(TruncatedText(m_sizeSlider->Value()));
    m_spacingText->setText(TruncatedText(m_spacingSlider->Value()));
    SyncPosition();
}

void WatermarkOptionsControl::CaptureDefaults(Core::AppSettings* settings) const
{
    if (settings == nullptr)
        return;
    settings->WatermarkText = m_contentBox->text();
    settings->WatermarkPosition = WatermarkEffect::MemberName(m_position);
    settings->WatermarkOpacity = Core::SaturatingRoundToInt(m_opacitySlider->Value());
    settings->WatermarkSize = Core::SaturatingRoundToInt(m_sizeSlider->Value());
    settings->WatermarkSpacing = Core::SaturatingRoundToInt(m_spacingSlider->Value());
}

Core::Capture::WatermarkConfig WatermarkOptionsControl::BuildConfig(QRgb argb) const
{
    Core::Capture::WatermarkConfig config;
    config.Text = m_contentBox->text();
    config.Position = m_position;
    config.Opacity = Core::SaturatingRoundToInt(m_opacitySlider->Value());
    config.FontSize = Core::SaturatingRoundToInt(m_sizeSlider->Value());
    config.Spacing = Core::SaturatingRoundToInt(m_spacingSlider->Value());
    config.ColorArgb = argb;
    return config;
}

} // namespace Ostrane::Controls
