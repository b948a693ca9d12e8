#include "windows/recording/RecordOptionsControl.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/MenuEntry.h"
#include "controls/MenuFlyoutPresenterStyle.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/ToolbarDivider.h"
#include "controls/ToolbarLayoutView.h"
#include "controls/TopLevelPressHook.h"
#include "core/recording/RecordCountdown.h"
#include "core/recording/RecordPresets.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "themes/ToolbarCorners.h"
#include "windows/recording/RecordToolbarParts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <stdexcept>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::MenuEntry;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledCheckBox;
using Controls::StyledPath;
using Controls::TextBlock;
using Controls::ToolPopup;
using Core::AppLogger;
using Core::AppSettings;
using Core::RecordPresets;

namespace {

const char* const TagProperty = "Tag";
const QString Current = QStringLiteral("current");
const QString ChevronGeometry = QStringLiteral("M0,2 L4,6 L8,2");
const QString SpeakerGeometry = QStringLiteral("M3.45,9.81 H6.96 L12,5.42 V18.58 L6.96,14.19 H3.45 Z M14.85,9.27 "
                                               "A3.95,3.95 0 0 1 14.85,14.73 M17.48,6.95 A7.45,7.45 0 0 1 17.48,17.05");

StyledPath* Icon(const QString& markup)
{
    auto* path = new StyledPath;
    path->SetData(markup);
    StyleClasses::Set(path, QStringLiteral("icon"));
    return path;
}

StyledPath* Chevron()
{
    StyledPath* chevron = Icon(ChevronGeometry);
    chevron->SetBoxSize(8, 8);
    chevron->SetStretch(StyledPath::Stretch::None);
    return chevron;
}

// A text and a chevron, 4 apart: the content of a drop-down button.
QWidget* DropDownContent(TextBlock* text)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addWidget(Chevron(), 0, Qt::AlignVCenter);
    return content;
}

StyledButton* OptionsButton(const QString& name, const QString& styleClass, const QString& toolTip)
{
    auto* button = new StyledButton;
    button->setObjectName(name);
    StyleClasses::Set(button, styleClass);
    button->setToolTip(toolTip);
    return button;
}

// The button in a grid of its own, as the toolbar layout moves it.
QWidget* Cell(const QString& name, QWidget* button)
{
    auto* cell = new QWidget;
    cell->setObjectName(name);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    return cell;
}

QString Flag(const std::optional<bool>& value)
{
    return value ? (*value ? QStringLiteral("True") : QStringLiteral("False")) : QStringLiteral("未记录");
}

QString Flag(bool value)
{
    return Flag(std::optional<bool>(value));
}

// Sets and saves a last-used setting unless it already holds the value.
template<class T> void SaveLast(T AppSettings::*field, const T& value)
{
    try {
        const auto settings = AppSettings::Current();
        if ((*settings).*field == value)
            return;
        (*settings).*field = value;
        if (!settings->Save())
            throw std::runtime_error("settings.ini 未能写入");
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("录制参数条：保存参数选择失败：") + QString::fromUtf8(error.what()));
    }
}

} // namespace

RecordOptionsControl::RecordOptionsControl(QWidget* parent)
    : QWidget(parent)
{
    BuildLayout();
    // The popups' panels live in windows of their own: the corners reach them too.
    for (QWidget* root :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(m_audioPanel), static_cast<QWidget*>(m_keyMousePanel)}) {
        Themes::ToolbarCorners::IncludeInto(root);
        for (auto* button : root->findChildren<StyledButton*>())
            button->RefreshStyle();
    }
    m_layoutView = new Controls::ToolbarLayoutView(this, Core::ToolbarScene::RecordPreparation,
                                                   {{QStringLiteral("quality"), {m_btnQuality}},
                                                    {QStringLiteral("countdown"), {m_btnCountdown}},
                                                    {QStringLiteral("audio"), {m_btnAudio->parentWidget()}},
                                                    {QStringLiteral("keymouse"), {m_btnKeyMouse->parentWidget()}},
                                                    {QStringLiteral("start"), {m_btnStart}}});
    m_layoutView->Apply(*AppSettings::Current());

    m_dismissHook = new Controls::TopLevelPressHook(
        this, [this](QWidget* pressed, QMouseEvent*) { return OnDismissPressed(pressed); });
    for (ToolPopup* popup : {m_audioPopup.get(), m_keyMousePopup.get()}) {
        connect(popup, &ToolPopup::Opened, this, &RecordOptionsControl::SyncDismissHook);
        connect(popup, &ToolPopup::Closed, this, &RecordOptionsControl::SyncDismissHook);
    }

    BuildCountdownMenu();
    BuildQualityMenu();
    SyncQuality();
    SyncCountdown();
    // Runs on the thread that saved or reloaded: it only posts a weak
    // reference made here, never touches the strip.
    m_presetsConnection = connect(
        &RecordPresets::Instance(), &RecordPresets::Changed, this,
        [self = QPointer<RecordOptionsControl>(this)] {
            Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, [self] {
                if (self)
                    self->OnPresetsChanged();
            });
        },
        Qt::DirectConnection);
}

RecordOptionsControl::~RecordOptionsControl()
{
    StopPresetUpdates();
}

void RecordOptionsControl::BuildLayout()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignVCenter);
    const auto divider = [this] { return new Controls::ToolbarDivider(16, 4, this); };

    m_btnQuality = OptionsButton(QStringLiteral("BtnQuality"), QStringLiteral("tool"), QStringLiteral("录制画质"));
    m_txtQuality = new TextBlock(QStringLiteral("标准"));
    m_txtQuality->setObjectName(QStringLiteral("TxtQuality"));
    m_btnQuality->SetContent(DropDownContent(m_txtQuality));
    m_qualityMenu = std::make_unique<QMenu>();
    MenuEntry::AttachFlyout(m_btnQuality, m_qualityMenu.get());

    m_btnCountdown = OptionsButton(QStringLiteral("BtnCountdown"), QStringLiteral("tool"),
                                   QStringLiteral("点「开始录制」后留几秒准备时间"));
    m_txtCountdown = new TextBlock(QStringLiteral("3 秒"));
    m_txtCountdown->setObjectName(QStringLiteral("TxtCountdown"));
    m_txtCountdown->setMinimumWidth(36);
    m_txtCountdown->setAlignment(Qt::AlignCenter);
    m_btnCountdown->SetContent(DropDownContent(m_txtCountdown));
    m_countdownMenu = std::make_unique<QMenu>();
    MenuEntry::AttachFlyout(m_btnCountdown, m_countdownMenu.get());

    m_btnAudio = OptionsButton(QStringLiteral("BtnAudio"), QStringLiteral("toolIcon"),
                               QStringLiteral("声音（系统声音 / 麦克风）"));
    m_btnAudio->SetContent(Icon(SpeakerGeometry));
    m_chkSystemAudio =
        RecordToolbarParts::CreateCheckBox(QStringLiteral("ChkSystemAudio"), QStringLiteral("系统声音"), true);
    m_chkMicAudio = RecordToolbarParts::CreateCheckBox(QStringLiteral("ChkMicAudio"), QStringLiteral("麦克风"), true);
    m_audioPanel = RecordToolbarParts::CreateCheckPanel(QStringLiteral("AudioPanel"), m_chkSystemAudio, m_chkMicAudio);
    m_audioPopup = std::make_unique<ToolPopup>(m_audioPanel);
    m_audioPopup->setObjectName(QStringLiteral("AudioPopup"));

    m_btnKeyMouse =
        OptionsButton(QStringLiteral("BtnKeyMouse"), QStringLiteral("toolIcon"), QStringLiteral("键鼠操作"));
    m_btnKeyMouse->SetContent(RecordToolbarParts::CreateKeyMouseIcon());
    m_chkKeycap =
        RecordToolbarParts::CreateCheckBox(QStringLiteral("ChkKeycapPre"), QStringLiteral("记录键盘操作"), false);
    m_chkRipple =
        RecordToolbarParts::CreateCheckBox(QStringLiteral("ChkRipplePre"), QStringLiteral("记录鼠标操作"), false);
    m_keyMousePanel = RecordToolbarParts::CreateCheckPanel(QStringLiteral("KeyMousePanel"), m_chkKeycap, m_chkRipple);
    m_keyMousePopup = std::make_unique<ToolPopup>(m_keyMousePanel);
    m_keyMousePopup->setObjectName(QStringLiteral("KeyMousePopup"));

    for (auto [popup, target] :
         {std::pair{m_audioPopup.get(), m_btnAudio}, std::pair{m_keyMousePopup.get(), m_btnKeyMouse}}) {
        popup->SetPlacementTarget(target);
        popup->SetPlacement(ToolPopup::Placement::BottomEdgeAlignedLeft);
        popup->SetOffsets(0, 4);
    }

    m_btnStart = OptionsButton(QStringLiteral("BtnStart"), QStringLiteral("tool"), {});
    StyleClasses::Set(m_btnStart, QStringLiteral("primary"));
    m_btnStart->SetContent(new TextBlock(QStringLiteral("开始录制")));

    layout->addWidget(m_btnQuality, 0, Qt::AlignVCenter);
    layout->addWidget(divider(), 0, Qt::AlignVCenter);
    layout->addWidget(m_btnCountdown, 0, Qt::AlignVCenter);
    layout->addWidget(divider(), 0, Qt::AlignVCenter);
    layout->addWidget(Cell(QStringLiteral("AudioCell"), m_btnAudio), 0, Qt::AlignVCenter);
    layout->addWidget(Cell(QStringLiteral("KeyMouseCell"), m_btnKeyMouse), 0, Qt::AlignVCenter);
    layout->addWidget(divider(), 0, Qt::AlignVCenter);
    layout->addWidget(m_btnStart, 0, Qt::AlignVCenter);

    connect(m_btnAudio, &QAbstractButton::clicked, this, [this] {
        m_keyMousePopup->Close();
        m_audioPopup->SetOpen(!m_audioPopup->IsOpen());
    });
    connect(m_btnKeyMouse, &QAbstractButton::clicked, this, [this] {
        m_audioPopup->Close();
        m_keyMousePopup->SetOpen(!m_keyMousePopup->IsOpen());
    });
    for (StyledCheckBox* check : {m_chkSystemAudio, m_chkMicAudio, m_chkKeycap, m_chkRipple})
        connect(check, &QAbstractButton::toggled, this, [this, check](bool on) { OnToggleChanged(check, on); });
    connect(m_btnStart, &QAbstractButton::clicked, this, &RecordOptionsControl::Start);
}

void RecordOptionsControl::BuildQualityMenu()
{
    m_qualityMenu->clear();
    m_qualityItems.clear();
    for (const Core::RecordPreset& preset : RecordPresets::VisibleList()) {
        auto* item = new MenuEntry(preset.Name);
        item->setProperty(TagProperty, preset.Id);
        item->setToolTip(preset.Name + QStringLiteral("：") + preset.Summary());
        connect(item, &MenuEntry::Clicked, this, [this, item] { OnQualityItemClick(item); });
        MenuEntry::AddTo(m_qualityMenu.get(), item);
        m_qualityItems.append(item);
    }
    if (!m_qualityItems.isEmpty())
        Controls::MenuFlyoutPresenterStyle::Attach(m_qualityItems.first(),
                                                   {QStringLiteral("compact"), QStringLiteral("centered")});
}

void RecordOptionsControl::BuildCountdownMenu()
{
    for (int seconds : {0, 1, 2, 3, 5, 10}) {
        auto* item = new MenuEntry(Core::RecordCountdown::Label(seconds));
        item->setProperty(TagProperty, seconds);
        connect(item, &MenuEntry::Clicked, this, [this, item] { OnCountdownItemClick(item); });
        MenuEntry::AddTo(m_countdownMenu.get(), item);
        m_countdownItems.append(item);
    }
    Controls::MenuFlyoutPresenterStyle::Attach(m_countdownItems.first(),
                                               {QStringLiteral("compact"), QStringLiteral("centered")});
}

void RecordOptionsControl::SetQualityById(const QString& id)
{
    const QList<Core::RecordPreset> visible = RecordPresets::VisibleList();
    auto chosen = std::find_if(visible.begin(), visible.end(), [&](const Core::RecordPreset& preset) {
        return preset.Id.compare(id, Qt::CaseInsensitive) == 0;
    });
    if (chosen == visible.end())
        chosen = std::find_if(visible.begin(), visible.end(),
                              [](const Core::RecordPreset& preset) { return preset.Id == u"Standard"; });
    if (chosen == visible.end())
        chosen = visible.begin();
    m_presetId = chosen->Id;
    SyncQuality();
}

void RecordOptionsControl::SyncQuality()
{
    const Core::RecordPreset preset = RecordPresets::Resolve(m_presetId);
    m_txtQuality->setText(preset.Name);
    m_btnQuality->setToolTip(QStringLiteral("录制画质（当前：") + preset.Name + QStringLiteral("）\n") +
                             preset.Summary() +
                             QStringLiteral("\n点击切换画质档位；档位可在「设置 → 交互与行为 → 录屏」里编辑与新建"));
    for (MenuEntry* item : m_qualityItems)
        StyleClasses::Set(item, Current, item->property(TagProperty).toString() == m_presetId);
}

void RecordOptionsControl::SyncCountdown()
{
    m_txtCountdown->setText(Core::RecordCountdown::Label(m_countdown));
    for (MenuEntry* item : m_countdownItems)
        StyleClasses::Set(item, Current, item->property(TagProperty).toInt() == m_countdown);
}

void RecordOptionsControl::OnQualityItemClick(MenuEntry* item)
{
    const QVariant tag = item->property(TagProperty);
    if (tag.typeId() != QMetaType::QString)
        return;
    SetQualityById(tag.toString());
    SaveLast(&AppSettings::RecLastQuality, m_presetId);
}

void RecordOptionsControl::OnCountdownItemClick(MenuEntry* item)
{
    const QVariant tag = item->property(TagProperty);
    if (tag.typeId() != QMetaType::Int)
        return;
    m_countdown = Core::RecordCountdown::Normalize(tag.toInt());
    SyncCountdown();
    SaveLast(&AppSettings::RecLastCountdownSec, std::optional<int>(tag.toInt()));
}

void RecordOptionsControl::OnToggleChanged(QObject* sender, bool checked)
{
    const std::optional<bool> value(checked);
    if (sender == m_chkSystemAudio)
        SaveLast(&AppSettings::RecLastSystemAudio, value);
    else if (sender == m_chkMicAudio)
        SaveLast(&AppSettings::RecLastMicAudio, value);
    else if (sender == m_chkKeycap)
        SaveLast(&AppSettings::RecLastVisKeycap, value);
    else if (sender == m_chkRipple)
        SaveLast(&AppSettings::RecLastVisRipple, value);
}

void RecordOptionsControl::ApplyDefaults()
{
    const auto settings = AppSettings::Current();
    const int countdown = settings->RecLastCountdownSec.value_or(settings->RecCountdownSec);
    const QString last =
        settings->RecLastCountdownSec ? QString::number(*settings->RecLastCountdownSec) : QStringLiteral("未记录");
    AppLogger::Write(
        QStringLiteral("INFO"),
        QStringLiteral("录制参数条：上次使用 画质=") + settings->RecLastQuality + u'|' + settings->RecQuality +
            QStringLiteral(" 延迟=") + last + u'|' + QString::number(settings->RecCountdownSec) +
            QStringLiteral(" 系统声=") + Flag(settings->RecLastSystemAudio) + u'|' + Flag(settings->RecSystemAudio) +
            QStringLiteral(" 麦克风=") + Flag(settings->RecLastMicAudio) + u'|' + Flag(settings->RecMicAudio) +
            QStringLiteral(" 键帽=") + Flag(settings->RecLastVisKeycap) + u'|' + Flag(settings->RecVisKeycap) +
            QStringLiteral(" 涟漪=") + Flag(settings->RecLastVisRipple) + u'|' + Flag(settings->RecVisRipple) +
            QStringLiteral(" → 铺上 延迟=") + QString::number(countdown) + QStringLiteral(" 秒"));
    SetQualityById(settings->RecLastQuality.isEmpty() ? settings->RecQuality : settings->RecLastQuality);
    m_countdown = Core::RecordCountdown::Normalize(countdown);
    SyncCountdown();
    // Copied first: a change below saves the settings, which may touch them.
    const bool system = settings->RecLastSystemAudio.value_or(settings->RecSystemAudio);
    const bool mic = settings->RecLastMicAudio.value_or(settings->RecMicAudio);
    const bool keycap = settings->RecLastVisKeycap.value_or(settings->RecVisKeycap);
    const bool ripple = settings->RecLastVisRipple.value_or(settings->RecVisRipple);
    m_chkSystemAudio->setChecked(system);
    m_chkMicAudio->setChecked(mic);
    m_chkKeycap->setChecked(keycap);
    m_chkRipple->setChecked(ripple);
}

Core::RecordingOptions RecordOptionsControl::BuildOptions()
{
    const auto settings = AppSettings::Current();
    Core::RecordingOptions options;
    const bool system = m_chkSystemAudio->isChecked();
    const bool mic = m_chkMicAudio->isChecked();
    if (system && mic)
        options.Audio = settings->RecAudioMix == u"Split" ? Core::AudioLayout::Split : Core::AudioLayout::Mixed;
    else if (system)
        options.Audio = Core::AudioLayout::SystemOnly;
    else if (mic)
        options.Audio = Core::AudioLayout::MicOnly;
    else
        options.Audio = Core::AudioLayout::None;
    options.Engine = Core::RecordEngines::Normalize(settings->RecEngine);
    options.PresetId = m_presetId;
    options.Quality = Core::RecordQualities::Parse(m_presetId).value_or(Core::RecordQuality::Standard);
    options.MicGain = static_cast<float>(std::clamp(settings->RecMicVolume, 20, 100) / 100.0);
    options.DrawMouse = settings->RecVisCursor;
    options.CountdownSec = m_countdown;
    if (!settings->RecFfmpegPath.trimmed().isEmpty())
        options.FfmpegPath = settings->RecFfmpegPath;
    options.CaptureSource = Core::RecordCaptureSources::Normalize(settings->RecCaptureSource);
    m_lastOptions = options;
    return options;
}

void RecordOptionsControl::Start()
{
    ClosePopups();
    BuildOptions();
    emit StartRequested();
}

bool RecordOptionsControl::TryStartByKeyboard()
{
    if (!isVisible())
        return false;
    Start();
    return true;
}

void RecordOptionsControl::StopPresetUpdates()
{
    disconnect(m_presetsConnection);
}

void RecordOptionsControl::ClosePopups()
{
    m_audioPopup->Close();
    m_keyMousePopup->Close();
}

void RecordOptionsControl::OnPresetsChanged()
{
    BuildQualityMenu();
    SetQualityById(m_presetId);
}

void RecordOptionsControl::SyncDismissHook()
{
    if (m_audioPopup->IsOpen() || m_keyMousePopup->IsOpen())
        m_dismissHook->Install();
    else
        m_dismissHook->Remove();
}

bool RecordOptionsControl::OnDismissPressed(QWidget* pressed)
{
    using Controls::TopLevelPressHook;
    if (m_audioPopup->IsOpen() && !TopLevelPressHook::IsInside(pressed, m_btnAudio) &&
        !TopLevelPressHook::IsInside(pressed, m_audioPanel))
        m_audioPopup->Close();
    if (m_keyMousePopup->IsOpen() && !TopLevelPressHook::IsInside(pressed, m_btnKeyMouse) &&
        !TopLevelPressHook::IsInside(pressed, m_keyMousePanel))
        m_keyMousePopup->Close();
    return false;
}

void RecordOptionsControl::hideEvent(QHideEvent* event)
{
    m_dismissHook->Remove();
    QWidget::hideEvent(event);
}

} // namespace Ostrane::Windows
