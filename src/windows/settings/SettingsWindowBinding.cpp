// The two-way binding between the pages' controls and the settings object,
// and the saves that every change makes.
#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/LayoutProperties.h"
#include "controls/annotations/NotchedSlider.h"
#include "core/actions/ActionsStore.h"
#include "core/recording/RecordEngines.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationLanguage.h"
#include "core/update/UpdateService.h"
#include "windows/settings/ToolbarEditorModel.h"
#include "windows/sticker/StickerWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoroFuture>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace Ostrane::Windows {
namespace {

using Core::AppLogger;
using Core::AppSettings;

const QString DefaultFileNameTemplate = QStringLiteral("Screenshot_{yyyyMMdd_HHmmss}");
const QString DefaultWebDavFileName = QStringLiteral("Tamrix-config-v1.json");

// An On/Off pair: the setting is true exactly when "<stem>On" is on.
struct FlagRow
{
    bool AppSettings::*Field;
    const char16_t* Stem;
};

const FlagRow FlagRows[] = {
    {&AppSettings::CopyToClipboardAfterSave, u"RadCopyToClipboard"},
    {&AppSettings::RunOnStartup, u"RadRunOnStartup"},
    {&AppSettings::ShowSaveNotification, u"RadShowSaveNotification"},
    {&AppSettings::ShowStartupNotification, u"RadShowStartupNotification"},
    {&AppSettings::PlaySaveSound, u"RadPlaySaveSound"},
    {&AppSettings::CheckUpdateOnStartup, u"RadCheckUpdate"},
    {&AppSettings::CaptureAutoOcr, u"RadCaptureAutoOcr"},
    {&AppSettings::ShowCaptureHints, u"RadShowCaptureHints"},
    {&AppSettings::ShowLongScrollPreview, u"RadShowLongScrollPreview"},
    {&AppSettings::StickerTransparentCheckerboard, u"RadStickerCheckerboard"},
    {&AppSettings::StickerTextSelectable, u"RadStickerTextSelectable"},
    {&AppSettings::StickerSelectionToolbar, u"RadStickerSelectionToolbar"},
    {&AppSettings::StickerGrabSelectedText, u"RadStickerGrabSelectedText"},
    {&AppSettings::StickerResizeReflowsText, u"RadStickerResizeReflowsText"},
    {&AppSettings::StickerColorPickerEnabled, u"RadStickerColorPicker"},
    {&AppSettings::RecVisCursor, u"RadRecCursor"},
    {&AppSettings::ReuseLastAnnotationTool, u"RadReuseLastAnnotationTool"},
    {&AppSettings::CounterRenumberOnDelete, u"RadCounterRenumber"},
    {&AppSettings::CounterRememberStyle, u"RadCounterRemember"},
    {&AppSettings::TranslateStreamEnabled, u"RadTranslateStream"},
    {&AppSettings::TranslateMiniWindowAutoClose, u"RadTranslateMiniAutoClose"},
    {&AppSettings::TranslateMiniWindowAutoCopy, u"RadTranslateMiniCopy"},
    {&AppSettings::AiUseDefaultPrompt, u"RadAiUseDefaultPrompt"},
    {&AppSettings::AiSearchEnabled, u"RadAiSearch"},
    {&AppSettings::AiThinkingEnabled, u"RadAiThinking"},
    {&AppSettings::CloudSyncSecrets, u"RadCloudSecrets"},
    {&AppSettings::CloudAutoSync, u"RadCloudAuto"},
};

struct RadioValue
{
    const char16_t* Radio;
    const char16_t* Value;
};

// A group of radios for one text setting. Shown: the radio whose value is
// the normalised setting (none when no radio has it). Saved: the first one
// on, in the listed order; with none on, NoneValue, or the value kept.
struct ChoiceRow
{
    QString AppSettings::*Field;
    QString (*Normalize)(const QString&);
    QList<RadioValue> Radios;
    const char16_t* NoneValue = nullptr;
};

QString NormalizeThemeMode(const QString& value)
{
    if (value == u"浅色" || value == u"暗色")
        return value;
    return QStringLiteral("跟随系统");
}

QString NormalizeCaptureSource(const QString& value)
{
    return value == u"GdiOnly" ? value : QStringLiteral("Auto");
}

QString NormalizeEngine(const QString& value)
{
    switch (Core::RecordEngines::Normalize(value)) {
    case Core::RecordEngine::Windows:
        return QStringLiteral("Windows");
    case Core::RecordEngine::Ffmpeg:
        return QStringLiteral("Ffmpeg");
    default:
        return QStringLiteral("Auto");
    }
}

QString NormalizeOcrOutput(const QString& value)
{
    return value.compare(u"Clipboard", Qt::CaseInsensitive) == 0 ? QStringLiteral("Clipboard")
                                                                 : QStringLiteral("Window");
}

QString NormalizeCloudProvider(const QString& value)
{
    if (value.isEmpty() || value == u"none")
        return QStringLiteral("none");
    return value == u"gdrive" ? value : QStringLiteral("webdav");
}

QString NormalizeTranslateModeOf(const QString& value)
{
    return AppSettings::NormalizeTranslateMode(value);
}

const QList<ChoiceRow>& ChoiceRows()
{
    static const QList<ChoiceRow> rows{
        {&AppSettings::ThemeMode,
         &NormalizeThemeMode,
         {{u"RadThemeLight", u"浅色"}, {u"RadThemeDark", u"暗色"}, {u"RadThemeSystem", u"跟随系统"}}},
        {&AppSettings::AutoDetectMode,
         &AppSettings::NormalizeAutoDetectMode,
         {{u"RadAutoDetectElement", u"检测元素"},
          {u"RadAutoDetectWindow", u"仅窗口"},
          {u"RadAutoDetectNone", u"不检测"}}},
        {&AppSettings::GuidelineMode,
         &AppSettings::NormalizeGuidelineMode,
         {{u"RadGuidelineModeOff", u"关闭"},
          {u"RadGuidelineModeAlways", u"始终显示"},
          {u"RadGuidelineModeHoldAlt", u"开启"}}},
        {&AppSettings::CrosshairMode,
         &AppSettings::NormalizeGuidelineMode,
         {{u"RadCrosshairModeOff", u"关闭"},
          {u"RadCrosshairModeAlways", u"始终显示"},
          {u"RadCrosshairModeHoldAlt", u"开启"}}},
        {&AppSettings::StickerDoubleClickAction,
         &AppSettings::NormalizeStickerDoubleClickAction,
         {{u"RadStickerDblClickClose", u"Close"},
          {u"RadStickerDblClickThumbnail", u"Thumbnail"},
          {u"RadStickerDblClickCopy", u"Copy"},
          {u"RadStickerDblClickNone", u"None"}}},
        {&AppSettings::StickerShadowMode,
         &AppSettings::NormalizeStickerShadowMode,
         {{u"RadStickerDefaultShadowOff", u"Off"},
          {u"RadStickerDefaultShadowOn", u"On"},
          {u"RadStickerShadowAuto", u"Auto"}},
         u"Auto"},
        {&AppSettings::StickerRestoreSortMode,
         &AppSettings::NormalizeStickerRestoreSortMode,
         {{u"RadStickerRestoreByCreated", u"Created"}, {u"RadStickerRestoreByClosed", u"ClosedAt"}},
         u"ClosedAt"},
        {&AppSettings::RecCaptureSource,
         &NormalizeCaptureSource,
         {{u"RadRecCapGdi", u"GdiOnly"}, {u"RadRecCapAuto", u"Auto"}},
         u"Auto"},
        {&AppSettings::RecEngine,
         &NormalizeEngine,
         {{u"RadRecEngineWindows", u"Windows"}, {u"RadRecEngineFfmpeg", u"Ffmpeg"}, {u"RadRecEngineAuto", u"Auto"}},
         u"Auto"},
        {&AppSettings::MattingDefaultModel,
         &AppSettings::NormalizeMattingDefaultModel,
         {{u"RadMattingModelPortrait", u"Portrait"}, {u"RadMattingModelGeneral", u"General"}}},
        {&AppSettings::MattingResultDestination,
         &AppSettings::NormalizeMattingResult,
         {{u"RadMattingResultClipboard", u"Clipboard"},
          {u"RadMattingResultSticker", u"Sticker"},
          {u"RadMattingResultBoth", u"ClipboardAndSticker"}}},
        {&AppSettings::CaptureHistoryMode,
         &AppSettings::NormalizeCaptureHistoryMode,
         {{u"RadHistoryOn", u"On"}, {u"RadHistoryOff", u"Off"}}},
        {&AppSettings::SelectionBorderStyle,
         &AppSettings::NormalizeSelectionBorderStyle,
         {{u"RadSelectionBorderSolid", u"Solid"}, {u"RadSelectionBorderDashed", u"Dashed"}}},
        {&AppSettings::OcrOutputMode,
         &NormalizeOcrOutput,
         {{u"RadOcrOutputClipboard", u"Clipboard"}, {u"RadOcrOutputWindow", u"Window"}},
         u"Window"},
        {&AppSettings::OcrToastPosition,
         &AppSettings::NormalizeOcrToastPosition,
         {{u"RadOcrToastPosTopCenter", u"TopCenter"},
          {u"RadOcrToastPosTopRight", u"TopRight"},
          {u"RadOcrToastPosBottomRight", u"BottomRight"},
          {u"RadOcrToastPosBottomCenter", u"BottomCenter"},
          {u"RadOcrToastPosNone", u"None"}}},
        {&AppSettings::TranslateProvider,
         &AppSettings::NormalizeTranslateProvider,
         {{u"RadTranslateBaidu", u"Baidu"},
          {u"RadTranslateIndex", u"BilibiliIndex"},
          {u"RadTranslateYoudao", u"Youdao"},
          {u"RadTranslateNone", u"None"}}},
        {&AppSettings::TranslateMode,
         &NormalizeTranslateModeOf,
         {{u"RadTranslateImageToImage", u"ImageToImage"}, {u"RadTranslateImageToText", u"ImageToText"}}},
        {&AppSettings::TranslateMiniWindowPosition,
         &AppSettings::NormalizeTranslateMiniWindowPosition,
         {{u"RadTranslateMiniPosCenter", u"CenterScreen"},
          {u"RadTranslateMiniPosBottomCenter", u"BottomCenter"},
          {u"RadTranslateMiniPosFollow", u"FollowSelection"}},
         u"FollowSelection"},
        {&AppSettings::AiPromptWindowPosition,
         &AppSettings::NormalizeAiPromptWindowPosition,
         {{u"RadAiPromptPosCenterScreen", u"CenterScreen"}, {u"RadAiPromptPosFollowMouse", u"FollowMouse"}},
         u"FollowMouse"},
        {&AppSettings::CloudSyncProvider,
         &NormalizeCloudProvider,
         {{u"RadCloudGDrive", u"gdrive"}, {u"RadCloudWebDav", u"webdav"}, {u"RadCloudNone", u"none"}}},
    };
    return rows;
}

// Radios wired to handlers of their own rather than to the save.
const QStringList& OwnHandlerRadios()
{
    static const QStringList names{
        QStringLiteral("RadThemeLight"),   QStringLiteral("RadThemeDark"),    QStringLiteral("RadThemeSystem"),
        QStringLiteral("RadAdminModeOn"),  QStringLiteral("RadAdminModeOff"), QStringLiteral("RadStatsRange7"),
        QStringLiteral("RadStatsRange30"), QStringLiteral("RadStatsRange90"),
    };
    return names;
}

// The text boxes of the table; they save when they lose the focus.
const QStringList& SavedTextBoxes()
{
    static const QStringList names{
        QStringLiteral("TxtSaveDirectory"),   QStringLiteral("TxtFileNameTemplate"),
        QStringLiteral("TxtRecSaveDir"),      QStringLiteral("TxtBaiduAppId"),
        QStringLiteral("TxtBaiduSecretKey"),  QStringLiteral("TxtYoudaoAppId"),
        QStringLiteral("TxtYoudaoSecretKey"), QStringLiteral("TxtWebDavUrl"),
        QStringLiteral("TxtWebDavUsername"),  QStringLiteral("TxtWebDavPassword"),
        QStringLiteral("TxtWebDavFileName"),
    };
    return names;
}

const QStringList& StickerBackingRadios()
{
    static const QStringList names{
        QStringLiteral("RadStickerDefaultShadowOff"), QStringLiteral("RadStickerShadowAuto"),
        QStringLiteral("RadStickerDefaultShadowOn"),  QStringLiteral("RadStickerCheckerboardOn"),
        QStringLiteral("RadStickerCheckerboardOff"),
    };
    return names;
}

QString Name(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Turns exactly target on among radios (none when target is null); an
// exclusive group refuses to turn its last radio off otherwise.
void CheckOnly(const QList<QAbstractButton*>& radios, QAbstractButton* target)
{
    for (QAbstractButton* radio : radios) {
        if (!radio)
            continue;
        QButtonGroup* group = radio->group();
        if (group)
            group->setExclusive(false);
        else
            radio->setAutoExclusive(false);
        radio->setChecked(radio == target);
        if (group)
            group->setExclusive(true);
        else
            radio->setAutoExclusive(true);
    }
}

bool IsOn(const QAbstractButton* radio)
{
    return radio && radio->isChecked();
}

int OcrToastSecondsShown(int seconds)
{
    if (seconds < 5)
        return 3;
    return seconds <= 7 ? 5 : 10;
}

} // namespace

void SettingsWindow::FillTriStateMode(QAbstractButton* off, QAbstractButton* hold, QAbstractButton* always,
                                      const QString& mode)
{
    if (!off)
        return;
    const QString normalized = AppSettings::NormalizeGuidelineMode(mode);
    QAbstractButton* target = normalized == u"关闭" ? off : (normalized == u"始终显示" ? always : hold);
    CheckOnly({off, hold, always}, target);
}

QString SettingsWindow::ReadTriStateMode(QAbstractButton* off, QAbstractButton* hold, QAbstractButton* always,
                                         const QString& current)
{
    if (IsOn(off))
        return QStringLiteral("关闭");
    if (IsOn(always))
        return QStringLiteral("始终显示");
    if (IsOn(hold))
        return QStringLiteral("开启");
    return current;
}

void SettingsWindow::FillLanguageList(QComboBox* list, const QList<std::pair<QString, QString>>& languages,
                                      const QString& code)
{
    if (!list)
        return;
    list->clear();
    int selected = -1;
    for (const auto& [display, languageCode] : languages) {
        list->addItem(display, languageCode);
        if (selected < 0 && languageCode.compare(code, Qt::CaseInsensitive) == 0)
            selected = list->count() - 1;
    }
    // An unknown code: the secondary list falls back to English, the others to their first entry.
    if (selected < 0 && list->objectName() == u"CmbTranslateSecondaryTargetLang") {
        for (int i = 0; i < list->count() && selected < 0; ++i)
            selected = list->itemData(i).toString().compare(u"en", Qt::CaseInsensitive) == 0 ? i : -1;
    }
    list->setCurrentIndex(selected >= 0 ? selected : 0);
}

void SettingsWindow::ApplySettingsToUi(AppSettings& settings)
{
    m_lastAppliedRunOnStartup = settings.RunOnStartup;
    // AI working lists.
    settings.EnsureDefaultAiPrompts();
    m_aiPresets.clear();
    for (const Core::AiPromptPreset& preset : settings.AiPromptPresets)
        m_aiPresets.append(preset.Clone());
    m_aiProviders.clear();
    for (const Core::AiApiConfig& profile : settings.AiConfigs)
        m_aiProviders.append(profile.Clone());
    if (m_aiProviders.isEmpty())
        m_aiProviders.append(Core::AiApiConfig::CreateDefaultOpenAi());
    ResetCloudSignInService();
    ApplySettingsToControls(settings);
}

void SettingsWindow::ApplySettingsToControls(AppSettings& settings, std::optional<SettingsPage> only)
{
    // A page just built: the lists and lines of the others stay as they are.
    const auto forPage = [only](SettingsPage page) { return !only || *only == page; };
    // Basic.
    if (QLineEdit* box = Box(QStringLiteral("TxtSaveDirectory")))
        box->setText(settings.SaveDirectory);
    if (QLineEdit* box = Box(QStringLiteral("TxtFileNameTemplate")))
        box->setText(settings.FileNameTemplate.isNull() ? DefaultFileNameTemplate : settings.FileNameTemplate);
    for (const FlagRow& row : FlagRows) {
        QAbstractButton* on = Radio(Name(row.Stem) + u"On");
        QAbstractButton* off = Radio(Name(row.Stem) + u"Off");
        if (on && off)
            CheckOnly({on, off}, settings.*row.Field ? on : off);
    }
    if (QAbstractButton* on = Radio(QStringLiteral("RadAdminModeOn")))
        CheckOnly({on, Radio(QStringLiteral("RadAdminModeOff"))},
                  settings.RunAsAdmin ? on : Radio(QStringLiteral("RadAdminModeOff")));
    RefreshElevationUi();
    if (forPage(SettingsPage::Basic))
        RefreshHistoryUsageUi();
    if (auto* version = Control<QLabel>(QStringLiteral("TxtAboutVersion")))
        version->setText(u'v' + Core::UpdateService::CurrentVersion());
    if (m_statsLoaded && forPage(SettingsPage::Stats))
        RefreshUsageStatsUi();

    // Every radio group of a text setting.
    for (const ChoiceRow& row : ChoiceRows()) {
        QList<QAbstractButton*> radios;
        QAbstractButton* target = nullptr;
        const QString shown = row.Normalize(settings.*row.Field);
        for (const RadioValue& radio : row.Radios) {
            QAbstractButton* button = Radio(Name(radio.Radio));
            radios.append(button);
            if (button && shown == Name(radio.Value))
                target = button;
        }
        if (std::all_of(radios.cbegin(), radios.cend(), [](QAbstractButton* radio) { return radio != nullptr; }))
            CheckOnly(radios, target);
    }
    if (QWidget* dwell = Control(QStringLiteral("PnlElementDwell")))
        Controls::LayoutProperties::SetVisible(dwell, AppSettings::NormalizeAutoDetectMode(settings.AutoDetectMode) ==
                                                          u"检测元素");

    // Sliders.
    if (auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdElementDwellMs")))
        slider->SetValue(std::clamp(settings.ElementDwellMs, 0, 100));
    if (auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdElementDwellDeadband")))
        slider->SetValue(std::clamp(settings.ElementDwellDeadbandPx, 0, 100));
    SyncDwellUi();
    if (auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdRecMicVol")))
        slider->SetValue(std::clamp(settings.RecMicVolume, 40, 100));
    SyncRecMicVolUi();

    // Translation.
    for (const auto& [name, value] : {std::pair{QStringLiteral("TxtBaiduAppId"), &settings.BaiduAppId},
                                      std::pair{QStringLiteral("TxtBaiduSecretKey"), &settings.BaiduSecretKey},
                                      std::pair{QStringLiteral("TxtYoudaoAppId"), &settings.YoudaoAppId},
                                      std::pair{QStringLiteral("TxtYoudaoSecretKey"), &settings.YoudaoSecretKey},
                                      std::pair{QStringLiteral("TxtWebDavUrl"), &settings.WebDavUrl},
                                      std::pair{QStringLiteral("TxtWebDavUsername"), &settings.WebDavUsername},
                                      std::pair{QStringLiteral("TxtWebDavPassword"), &settings.WebDavPassword},
                                      std::pair{QStringLiteral("TxtRecSaveDir"), &settings.RecSaveDirectory}}) {
        if (QLineEdit* box = Box(name))
            box->setText(*value);
    }
    const int seconds = OcrToastSecondsShown(settings.OcrToastSeconds);
    CheckOnly({Radio(QStringLiteral("RadOcrToastSec3")), Radio(QStringLiteral("RadOcrToastSec5")),
               Radio(QStringLiteral("RadOcrToastSec10"))},
              Radio(QStringLiteral("RadOcrToastSec%1").arg(seconds)));
    if (forPage(SettingsPage::Translate)) {
        FillLanguageList(Control<QComboBox>(QStringLiteral("CmbTranslateTargetLang")),
                         Core::TranslationLanguage::TargetLanguages(), settings.TranslateTargetLanguage);
        FillLanguageList(Control<QComboBox>(QStringLiteral("CmbTranslateSecondaryTargetLang")),
                         Core::TranslationLanguage::TargetLanguages(), settings.TranslateSecondaryTargetLanguage);
        FillLanguageList(Control<QComboBox>(QStringLiteral("CmbTranslateSourceLang")),
                         Core::TranslationLanguage::SourceLanguages(), settings.TranslateSourceLanguage);
    }

    if (m_aiLoaded && forPage(SettingsPage::Ai))
        RenderAiLists();
    UpdateProviderCardHighlight();

    // Cloud.
    if (QLineEdit* box = Box(QStringLiteral("TxtWebDavFileName")))
        box->setText(settings.WebDavFileName.trimmed().isEmpty() ? DefaultWebDavFileName : settings.WebDavFileName);
    if (auto* path = Control<QLabel>(QStringLiteral("TxtCloudConfigPath")))
        path->setText(QDir::toNativeSeparators(AppSettings::SettingsPath()));
    if (forPage(SettingsPage::CloudSync))
        UpdateGDriveStatusUi();

    if (forPage(SettingsPage::Toolbar)) {
        UpdateSelectionBorderColorUi(static_cast<quint32>(settings.SelectionBorderColorArgb), true);
        UpdateSelectionBorderThicknessUi(settings.SelectionBorderThickness);
    }
    if (forPage(SettingsPage::Interact))
        RebuildRecPresetList();

    // Recording folder.
    if (QLineEdit* box = Box(QStringLiteral("TxtRecSaveDir")))
        box->setPlaceholderText(QStringLiteral("留空则用 ") + AppSettings::ResolveRecordSaveDir(QString()));

    if (forPage(SettingsPage::CloudSync))
        UpdateCloudProviderUi();
    if (DepsLoaded() && forPage(SettingsPage::Deps))
        RefreshDepsUi();
}

void SettingsWindow::SyncDwellUi()
{
    for (const auto& [slider, text] :
         {std::pair{QStringLiteral("NsdElementDwellMs"), QStringLiteral("TxtDwellMs")},
          std::pair{QStringLiteral("NsdElementDwellDeadband"), QStringLiteral("TxtDwellDeadband")}}) {
        auto* control = Control<Controls::NotchedSlider>(slider);
        // A box being typed in keeps its text.
        if (QLineEdit* box = Box(text); control && box && !box->hasFocus())
            box->setText(QString::number(static_cast<int>(std::lround(control->Value()))));
    }
}

void SettingsWindow::SyncRecMicVolUi()
{
    auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdRecMicVol"));
    if (QLineEdit* box = Box(QStringLiteral("TxtRecMicVol")); slider && box && !box->hasFocus())
        box->setText(QString::number(std::clamp(static_cast<int>(std::lround(slider->Value())), 40, 100)));
}

void SettingsWindow::SetupAutoSaveEvents(const QWidget* panel)
{
    // The controls of the page just built; the others were wired with theirs.
    const auto onPage = [panel](QWidget* control) { return control && panel->isAncestorOf(control); };
    const auto save = [this] { AutoSaveSettings(); };
    QStringList radios;
    for (const FlagRow& row : FlagRows)
        radios << Name(row.Stem) + u"On" << Name(row.Stem) + u"Off";
    for (const ChoiceRow& row : ChoiceRows()) {
        for (const RadioValue& radio : row.Radios)
            radios << Name(radio.Radio);
    }
    for (const int seconds : {3, 5, 10})
        radios << QStringLiteral("RadOcrToastSec%1").arg(seconds);
    for (const QString& name : radios) {
        QAbstractButton* radio = Radio(name);
        if (!onPage(radio) || OwnHandlerRadios().contains(name))
            continue;
        const bool refreshesStickers = StickerBackingRadios().contains(name);
        // The radio turned on saves; the one turned off with it would save the same again.
        connect(radio, &QAbstractButton::toggled, this, [this, refreshesStickers](bool on) {
            if (m_loading || !on)
                return;
            AutoSaveSettings();
            if (refreshesStickers)
                StickerWindow::RefreshAllAlphaBacking();
        });
    }
    for (const QString& name :
         {QStringLiteral("RadStatsRange7"), QStringLiteral("RadStatsRange30"), QStringLiteral("RadStatsRange90")}) {
        if (QAbstractButton* radio = Radio(name); onPage(radio))
            connect(radio, &QAbstractButton::toggled, this, [this] { OnStatsRangeChanged(); });
    }
    // The window's application-wide filter sees their focus loss.
    for (const QString& name : SavedTextBoxes()) {
        if (QLineEdit* box = Box(name); onPage(box))
            m_savedBoxes.insert(box);
    }
    for (const QString& name :
         {QStringLiteral("CmbTranslateTargetLang"), QStringLiteral("CmbTranslateSecondaryTargetLang"),
          QStringLiteral("CmbTranslateSourceLang")}) {
        if (auto* list = Control<QComboBox>(name); onPage(list))
            connect(list, &QComboBox::currentIndexChanged, this, save);
    }
    for (const QString& name : {QStringLiteral("NsdElementDwellMs"), QStringLiteral("NsdElementDwellDeadband")}) {
        if (auto* slider = Control<Controls::NotchedSlider>(name); onPage(slider)) {
            connect(slider, &Controls::NotchedSlider::ValueChanged, this, [this] {
                SyncDwellUi();
                AutoSaveSettings();
            });
        }
    }
    if (auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdRecMicVol")); onPage(slider)) {
        connect(slider, &Controls::NotchedSlider::ValueChanged, this, [this] {
            SyncRecMicVolUi();
            AutoSaveSettings();
        });
    }
}

void SettingsWindow::OnThemeChanged(QObject* sender)
{
    const auto* tile = qobject_cast<QAbstractButton*>(sender);
    if (m_loading || !tile || !tile->isChecked())
        return;
    if (!Radio(QStringLiteral("RadThemeLight")) || !Radio(QStringLiteral("RadThemeDark")) ||
        !Radio(QStringLiteral("RadThemeSystem")))
        return;
    // The save reads the theme radios and applies the variant once it is written.
    AutoSaveSettings();
}

void SettingsWindow::AutoSaveSettings()
{
    if (m_loading)
        return;
    try {
        AutoSaveCore();
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("SettingsWindow.AutoSaveSettings 实时保存失败"), error);
    } catch (...) {
        AppLogger::Error(QStringLiteral("SettingsWindow.AutoSaveSettings 实时保存失败"));
    }
}

void SettingsWindow::AutoSaveCore()
{
    AppSettings& settings = *m_settings;
    const QString previousTheme = settings.ThemeMode;

    if (QLineEdit* box = Box(QStringLiteral("TxtSaveDirectory")); box && !box->text().trimmed().isEmpty())
        settings.SaveDirectory = box->text().trimmed();
    if (QLineEdit* box = Box(QStringLiteral("TxtFileNameTemplate"))) {
        const QString text = box->text().trimmed();
        settings.FileNameTemplate = text.isEmpty() ? DefaultFileNameTemplate : text;
    }
    for (const ChoiceRow& row : ChoiceRows()) {
        bool complete = true;
        const char16_t* chosen = nullptr;
        for (const RadioValue& radio : row.Radios) {
            QAbstractButton* button = Radio(Name(radio.Radio));
            complete = complete && button;
            if (!chosen && IsOn(button))
                chosen = radio.Value;
        }
        if (!complete)
            continue;
        if (chosen)
            settings.*row.Field = Name(chosen);
        else if (row.NoneValue)
            settings.*row.Field = Name(row.NoneValue);
    }
    settings.StickerDefaultShadow = settings.StickerShadowMode != u"Off";
    if (auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdElementDwellMs")))
        settings.ElementDwellMs = std::clamp(static_cast<int>(slider->Value()), 0, 100);
    if (auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdElementDwellDeadband")))
        settings.ElementDwellDeadbandPx = std::clamp(static_cast<int>(slider->Value()), 0, 100);
    for (const FlagRow& row : FlagRows) {
        QAbstractButton* on = Radio(Name(row.Stem) + u"On");
        if (on && Radio(Name(row.Stem) + u"Off"))
            settings.*row.Field = on->isChecked();
    }
    settings.SelectionBorderColorArgb = m_selectionBorderColor;
    // Until its page is built the thickness has no radios to read.
    if (PageBuilt(SettingsPage::Toolbar))
        settings.SelectionBorderThickness = ReadSelectionBorderThicknessFromUi();
    for (const auto& [name, value] : {std::pair{QStringLiteral("TxtBaiduAppId"), &settings.BaiduAppId},
                                      std::pair{QStringLiteral("TxtBaiduSecretKey"), &settings.BaiduSecretKey},
                                      std::pair{QStringLiteral("TxtYoudaoAppId"), &settings.YoudaoAppId},
                                      std::pair{QStringLiteral("TxtYoudaoSecretKey"), &settings.YoudaoSecretKey},
                                      std::pair{QStringLiteral("TxtWebDavUrl"), &settings.WebDavUrl},
                                      std::pair{QStringLiteral("TxtWebDavUsername"), &settings.WebDavUsername},
                                      std::pair{QStringLiteral("TxtRecSaveDir"), &settings.RecSaveDirectory}}) {
        if (QLineEdit* box = Box(name))
            *value = box->text().trimmed();
    }
    if (QLineEdit* box = Box(QStringLiteral("TxtWebDavPassword")))
        settings.WebDavPassword = box->text();
    if (QLineEdit* box = Box(QStringLiteral("TxtWebDavFileName"))) {
        const QString text = box->text().trimmed();
        settings.WebDavFileName = text.isEmpty() ? DefaultWebDavFileName : text;
    }
    for (const int seconds : {10, 5, 3}) {
        if (IsOn(Radio(QStringLiteral("RadOcrToastSec%1").arg(seconds)))) {
            settings.OcrToastSeconds = seconds;
            break;
        }
    }
    for (const auto& [name, value, fallback] :
         {std::tuple{QStringLiteral("CmbTranslateTargetLang"), &settings.TranslateTargetLanguage, u"zh"},
          std::tuple{QStringLiteral("CmbTranslateSecondaryTargetLang"), &settings.TranslateSecondaryTargetLanguage,
                     u"en"},
          std::tuple{QStringLiteral("CmbTranslateSourceLang"), &settings.TranslateSourceLanguage, u"auto"}}) {
        auto* list = Control<QComboBox>(name);
        if (!list || list->currentIndex() < 0)
            continue;
        const QString tag = list->currentData().toString();
        *value = tag.isEmpty() ? Name(fallback) : tag;
    }

    // AI: the working lists become the settings'.
    settings.AiConfigs.clear();
    for (const Core::AiApiConfig& profile : m_aiProviders)
        settings.AiConfigs.append(profile.Clone());
    if (!m_aiPresets.isEmpty() &&
        std::none_of(m_aiPresets.cbegin(), m_aiPresets.cend(), [](const auto& preset) { return preset.IsDefault; }))
        m_aiPresets.first().IsDefault = true;
    settings.AiPromptPresets.clear();
    for (const Core::AiPromptPreset& preset : m_aiPresets)
        settings.AiPromptPresets.append(preset.Clone());
    const auto firstDefault =
        std::find_if(m_aiPresets.cbegin(), m_aiPresets.cend(), [](const auto& preset) { return preset.IsDefault; });
    settings.AiCustomPrompt =
        firstDefault != m_aiPresets.cend() ? firstDefault->Content : AppSettings::BuiltinImagePrompt();
    if (const std::optional<Core::AiApiConfig> effective = settings.GetEffectiveApiConfig()) {
        settings.AiActiveConfigId = effective->Id;
        settings.AiProtocol = effective->Protocol;
        settings.AiBaseUrl = effective->BaseUrl;
        settings.AiApiKey = effective->ApiKey;
        settings.AiModel = effective->DefaultModel;
    }

    if (auto* slider = Control<Controls::NotchedSlider>(QStringLiteral("NsdRecMicVol")))
        settings.RecMicVolume = std::clamp(static_cast<int>(std::lround(slider->Value())), 40, 100);

    // The toolbar editor's scene: its bar and its library of off-bar groups.
    if (!m_toolbarModel->ToolbarDraft().isEmpty())
        m_toolbarModel->WriteTo(settings);

    if (!settings.Save())
        throw std::runtime_error("settings.ini could not be written");

    if (settings.RunOnStartup != m_lastAppliedRunOnStartup) {
        m_lastAppliedRunOnStartup = settings.RunOnStartup;
        (void)ApplyStartupSettingsAsync();
    }
    if (settings.ThemeMode != previousTheme)
        ApplySettingsTheme();
}

QCoro::Task<void> SettingsWindow::ApplyStartupSettingsAsync()
{
    const QPointer<SettingsWindow> self(this);
    const std::function<bool(const AppSettings&)> apply = m_environment.ApplyAutostart;
    if (!apply)
        co_return;
    // The pool thread works on a copy; the UI thread keeps editing the original.
    const auto copy = std::make_shared<AppSettings>(*m_settings);
    try {
        QFuture<bool> applied = QtConcurrent::run([apply, copy] { return apply(*copy); });
        const bool ok = co_await applied;
        if (!ok && self && !self->m_closed)
            self->ShowStatusCore(QStringLiteral("开机启动设置未能同步到 Windows，请检查运行日志后重试。"), StatusInfo);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("同步开机启动设置失败"), error);
    } catch (...) {
        AppLogger::Error(QStringLiteral("同步开机启动设置失败"));
    }
}

bool SettingsWindow::AutoSaveActions()
{
    if (m_loading)
        return true;
    try {
        if (!Core::ActionsStore::Save(m_actionsDraft, Core::ActionsStore::DefaultPath()))
            return false;
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("SettingsWindow.AutoSaveActions 动作表实时保存失败"), error);
        return false;
    }
    emit ActionsChanged();
    return true;
}

bool SettingsWindow::AutoSaveBuiltinShortcuts()
{
    if (m_loading)
        return true;
    try {
        return Core::BuiltinShortcutsStore::Save(m_shortcutsDraft);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("SettingsWindow.AutoSaveBuiltinShortcuts 内置快捷键实时保存失败"), error);
        return false;
    }
}

} // namespace Ostrane::Windows
