// The text tool panel of the text controller: it shows and edits the text
// defaults and restyles the selected layer. The panel's controls belong to
// the host's layout and are found by name.

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/settings/AppSettings.h"
#include "services/annotation/IPanelPopup.h"
#include "services/annotation/IPanelSlider.h"
#include "services/annotation/ITextAnnotationHost.h"
#include "services/annotation/TextAnnotationController.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace Ostrane::Services {

using Core::AppLogger;

namespace {

const char* const ClassProperty = "class";
const QString ActiveClass = QStringLiteral("active");
const QString DefaultFontFamily = QStringLiteral("Microsoft YaHei UI");

QString PanelBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Format "0" in the current culture.
QString WholeText(double value)
{
    return QLocale().toString(Core::RoundHalfEven(value), 'f', 0);
}

QString CutText(double value)
{
    return QString::number(Core::SaturatingTruncateToInt(value));
}

void SetStyleClass(QObject* target, const QString& name, bool on)
{
    QStringList classes = target->property(ClassProperty).toStringList();
    if (classes.contains(name) == on)
        return;
    if (on)
        classes.append(name);
    else
        classes.removeAll(name);
    target->setProperty(ClassProperty, classes);
    if (auto* widget = qobject_cast<QWidget*>(target))
        widget->update();
}

} // namespace

QWidget* TextAnnotationController::FindPanelControl(const QString& name) const
{
    return m_host.FindTextPanelControl(name);
}

IPanelPopup* TextAnnotationController::Popup(const QPointer<QWidget>& widget) const
{
    return widget ? dynamic_cast<IPanelPopup*>(widget.data()) : nullptr;
}

void TextAnnotationController::InitTextToolControls()
{
    m_textSizeHost = FindPanelControl(QStringLiteral("TextSizeHost"));
    m_textSizeValueText = qobject_cast<QLabel*>(FindPanelControl(QStringLiteral("TextSizeValueText")));
    m_btnTextBold = FindPanelControl(QStringLiteral("BtnTextBold"));
    m_btnTextItalic = FindPanelControl(QStringLiteral("BtnTextItalic"));
    m_btnTextStroke = FindPanelControl(QStringLiteral("BtnTextStroke"));
    m_btnTextBackground = FindPanelControl(QStringLiteral("BtnTextBackground"));
    m_btnTargetStrokeColor = FindPanelControl(QStringLiteral("BtnTargetStrokeColor"));
    m_btnTargetStrokeText = FindPanelControl(QStringLiteral("BtnTargetStrokeText"));
    m_btnTargetBackgroundColor = FindPanelControl(QStringLiteral("BtnTargetBackgroundColor"));
    m_btnTargetBackgroundText = FindPanelControl(QStringLiteral("BtnTargetBackgroundText"));
    m_textStrokePopup = FindPanelControl(QStringLiteral("TextStrokePopup"));
    m_textBackgroundPopup = FindPanelControl(QStringLiteral("TextBackgroundPopup"));
    if (m_textSizeHost)
        m_textSizeHost->installEventFilter(this);

    m_chkStrokeEnable = qobject_cast<QCheckBox*>(FindPanelControl(QStringLiteral("ChkStrokeEnable")));
    if (m_chkStrokeEnable)
        connect(m_chkStrokeEnable, &QCheckBox::toggled, this, &TextAnnotationController::ToggleStrokeEnable);
    m_chkBackgroundEnable = qobject_cast<QCheckBox*>(FindPanelControl(QStringLiteral("ChkBackgroundEnable")));
    if (m_chkBackgroundEnable)
        connect(m_chkBackgroundEnable, &QCheckBox::toggled, this, &TextAnnotationController::ToggleBackgroundEnable);

    WirePanelSlider(
        m_strokeSize, QStringLiteral("SliderStrokeSize"), QStringLiteral("TextStrokeSizeValue"),
        [this](double v) { CurrentStrokeThickness = v; }, false);
    WirePanelSlider(
        m_fillOpacity, QStringLiteral("SliderFillOpacity"), QStringLiteral("TextFillOpacityValue"),
        [this](double v) { CurrentFillOpacity = v; }, true);
    WirePanelSlider(
        m_fillCorner, QStringLiteral("SliderFillCorner"), QStringLiteral("TextFillCornerValue"),
        [this](double v) { CurrentFillCornerRadius = v; }, true);
    WirePanelSlider(
        m_fillPadding, QStringLiteral("SliderFillPadding"), QStringLiteral("TextFillPaddingValue"),
        [this](double v) { CurrentFillPadding = v; }, true);
}

void TextAnnotationController::WirePanelSlider(PanelSlider& slider, const QString& sliderName, const QString& textName,
                                               std::function<void(double)> store, bool wholeText)
{
    slider.Widget = FindPanelControl(sliderName);
    slider.Slider = slider.Widget ? dynamic_cast<IPanelSlider*>(slider.Widget.data()) : nullptr;
    slider.ValueText = qobject_cast<QLabel*>(FindPanelControl(textName));
    if (slider.Slider == nullptr)
        return;
    PanelSlider* target = &slider;
    slider.Slider->OnValueChanged(this, [this, target, store = std::move(store), wholeText](double value) {
        OnPanelSliderChanged(*target, value, store, wholeText);
    });
}

bool TextAnnotationController::StartsSliderStep(PanelSlider& slider)
{
    if (slider.Slider->IsPointerHeld()) {
        const quint64 press = slider.Slider->PressCount();
        if (slider.HasSnapshotPress && slider.SnapshotPress == press)
            return false;
        slider.SnapshotPress = press;
        slider.HasSnapshotPress = true;
        slider.LastKeyedChange = std::chrono::milliseconds(-1);
        return true;
    }
    // Wheel notches and other changes without the pointer: one step per run.
    const std::chrono::milliseconds now = Now();
    const bool continues = slider.LastKeyedChange.count() >= 0 && now - slider.LastKeyedChange < WheelSnapshotGap;
    slider.LastKeyedChange = now;
    slider.HasSnapshotPress = false;
    return !continues;
}

void TextAnnotationController::OnPanelSliderChanged(PanelSlider& slider, double value,
                                                    const std::function<void(double)>& store, bool wholeText)
{
    const bool byUser = m_panelRefreshDepth == 0;
    if (byUser && StartsSliderStep(slider))
        RequestSnapshot();
    store(value);
    if (slider.ValueText)
        slider.ValueText->setText(wholeText ? CutText(value) : WholeText(value));
    if (byUser)
        ApplyTextSettingsToSelected();
}

void TextAnnotationController::SetCheckedQuietly(QCheckBox* box, bool checked)
{
    if (box == nullptr || box->isChecked() == checked)
        return;
    ++m_panelRefreshDepth;
    box->setChecked(checked);
    --m_panelRefreshDepth;
}

void TextAnnotationController::ToggleStrokeEnable(bool checked)
{
    if (m_panelRefreshDepth > 0) {
        CurrentHasStroke = checked;
        return;
    }
    RequestSnapshot();
    CurrentHasStroke = checked;
    UpdateTextPanelUi();
    ApplyTextSettingsToSelected();
}

void TextAnnotationController::ToggleBackgroundEnable(bool checked)
{
    if (m_panelRefreshDepth > 0) {
        CurrentHasBackground = checked;
        return;
    }
    RequestSnapshot();
    CurrentHasBackground = checked;
    AppLogger::Info(QStringLiteral("CaptureWindow.TextBackground: 切换填充=") + PanelBool(checked) +
                    QStringLiteral(", selectedText=") + PanelBool(m_selected != nullptr));
    UpdateTextPanelUi();
    ApplyTextSettingsToSelected();
}

void TextAnnotationController::ApplyTextSettingsToSelected()
{
    if (m_selected == nullptr)
        return;
    TextLayerInfo* layer = m_selected;
    layer->FontSize = m_currentTextSize;
    layer->IsBold = CurrentIsBold;
    layer->IsItalic = CurrentIsItalic;
    layer->HasStroke = CurrentHasStroke;
    layer->HasBackground = CurrentHasBackground;
    layer->FontFamily = CurrentFontFamily;
    layer->StrokeThickness = CurrentStrokeThickness;
    layer->FillOpacity = CurrentFillOpacity;
    layer->FillCornerRadius = CurrentFillCornerRadius;
    layer->FillPadding = CurrentFillPadding;
    if (ColorTarget == 1)
        layer->FillColor = CurrentFillColor;
    else if (ColorTarget == 2)
        layer->StrokeColor = CurrentStrokeColor;
    else
        layer->Color = CurrentTextColor;
    UpdateTextView(layer);
}

void TextAnnotationController::SetClassActive(QWidget* control, bool on)
{
    if (control != nullptr)
        SetStyleClass(control, ActiveClass, on);
}

void TextAnnotationController::RefreshPanelTexts()
{
    if (m_textSizeValueText)
        m_textSizeValueText->setText(WholeText(m_currentTextSize));
}

void TextAnnotationController::UpdateTextPanelUi()
{
    ++m_panelRefreshDepth;
    try {
        RefreshPanelTexts();
    } catch (const std::exception&) {
    }
    try {
        SetClassActive(m_btnTextBold, CurrentIsBold);
        SetClassActive(m_btnTextItalic, CurrentIsItalic);
        SetClassActive(m_btnTextStroke, CurrentHasStroke);
        SetClassActive(m_btnTextBackground, CurrentHasBackground);
        SetClassActive(m_btnTargetStrokeColor, ColorTarget == 2);
        SetClassActive(m_btnTargetBackgroundColor, ColorTarget == 1);
        SetClassActive(m_btnTargetStrokeText, ColorTarget == 0);
        SetClassActive(m_btnTargetBackgroundText, ColorTarget == 0);
        if (m_strokeSize.Slider != nullptr && m_strokeSize.Slider->Value() != CurrentStrokeThickness)
            m_strokeSize.Slider->SetValue(CurrentStrokeThickness);
        if (m_strokeSize.ValueText)
            m_strokeSize.ValueText->setText(WholeText(CurrentStrokeThickness));
        if (m_chkStrokeEnable && m_chkStrokeEnable->isChecked() != CurrentHasStroke)
            m_chkStrokeEnable->setChecked(CurrentHasStroke);
        for (const auto& [slider, value] :
             {std::pair{&m_fillOpacity, CurrentFillOpacity}, std::pair{&m_fillCorner, CurrentFillCornerRadius},
              std::pair{&m_fillPadding, CurrentFillPadding}}) {
            if (slider->Slider != nullptr && std::abs(slider->Slider->Value() - value) > 0.1)
                slider->Slider->SetValue(value);
            if (slider->ValueText)
                slider->ValueText->setText(CutText(value));
        }
    } catch (const std::exception&) {
    }
    --m_panelRefreshDepth;
}

void TextAnnotationController::CloseTextPopups()
{
    if (m_textSizeMenu && m_textSizeMenu->isVisible())
        m_textSizeMenu->hide();
    if (IPanelPopup* popup = Popup(m_textStrokePopup))
        popup->Close();
    if (IPanelPopup* popup = Popup(m_textBackgroundPopup))
        popup->Close();
}

void TextAnnotationController::OnTextBoldClick()
{
    RequestSnapshot();
    CurrentIsBold = !CurrentIsBold;
    UpdateTextPanelUi();
    ApplyTextSettingsToSelected();
}

void TextAnnotationController::OnTextItalicClick()
{
    RequestSnapshot();
    CurrentIsItalic = !CurrentIsItalic;
    UpdateTextPanelUi();
    ApplyTextSettingsToSelected();
}

void TextAnnotationController::OnTextStrokeClick()
{
    if (IPanelPopup* popup = Popup(m_textStrokePopup)) {
        if (popup->IsOpen()) {
            popup->Close();
        } else {
            if (IPanelPopup* other = Popup(m_textBackgroundPopup); other != nullptr && other->IsOpen())
                other->Close();
            popup->Open();
            ColorTarget = 2;
            UpdateTextPanelUi();
            m_host.RefreshTextColorPreview();
            SetCheckedQuietly(m_chkStrokeEnable, CurrentHasStroke);
        }
    }
    UpdateTextPanelUi();
}

void TextAnnotationController::OnTextBackgroundClick()
{
    if (!CurrentHasBackground) {
        RequestSnapshot();
        CurrentHasBackground = true;
        SetCheckedQuietly(m_chkBackgroundEnable, true);
        ApplyTextSettingsToSelected();
        AppLogger::Info(QStringLiteral("CaptureWindow.TextBackground: 点击按钮启用填充，selectedText=") +
                        PanelBool(m_selected != nullptr));
    }
    if (IPanelPopup* popup = Popup(m_textBackgroundPopup)) {
        if (popup->IsOpen()) {
            popup->Close();
        } else {
            if (IPanelPopup* other = Popup(m_textStrokePopup); other != nullptr && other->IsOpen())
                other->Close();
            popup->Open();
            ColorTarget = 1;
            UpdateTextPanelUi();
            m_host.RefreshTextColorPreview();
            SetCheckedQuietly(m_chkBackgroundEnable, CurrentHasBackground);
        }
    }
    UpdateTextPanelUi();
}

void TextAnnotationController::OnColorTargetButtonClick(QObject* sender)
{
    if (sender == nullptr)
        return;
    const QVariant tag = sender->property("Tag");
    if (tag.typeId() != QMetaType::QString)
        return;
    bool ok = false;
    const int target = QLocale().toInt(tag.toString(), &ok);
    if (!ok)
        return;
    ColorTarget = target;
    UpdateTextPanelUi();
    m_host.RefreshTextColorPreview();
}

void TextAnnotationController::OnTextSizeHostPressed()
{
    if (!m_textSizeHost)
        return;
    if (!m_textSizeMenu) {
        m_textSizeMenu = std::make_unique<QMenu>();
        m_textSizeMenu->setObjectName(QStringLiteral("TextSizeMenu"));
    }
    if (IPanelPopup* popup = Popup(m_textStrokePopup))
        popup->Close();
    if (IPanelPopup* popup = Popup(m_textBackgroundPopup))
        popup->Close();
    if (m_textSizeMenu->isVisible()) {
        m_textSizeMenu->hide();
        return;
    }
    RebuildTextSizeItems();
    m_textSizeMenu->popup(m_textSizeHost->mapToGlobal(QPoint(0, m_textSizeHost->height())));
}

void TextAnnotationController::RebuildTextSizeItems()
{
    m_textSizeMenu->clear();
    const int current = Core::SaturatingRoundToInt(m_currentTextSize);
    QList<int> sizes{8, 12, 16, 20, 24, 28, 32, 48, 64, 96};
    if (!sizes.contains(current)) {
        sizes.append(current);
        std::sort(sizes.begin(), sizes.end());
    }
    for (int size : sizes) {
        QAction* item = m_textSizeMenu->addAction(QString::number(size) + QStringLiteral(" px"));
        item->setCheckable(true);
        item->setChecked(size == current);
        SetStyleClass(item, QStringLiteral("current"), size == current);
        connect(item, &QAction::triggered, this, [this, size] { SetCurrentTextSizeFromPanel(size); });
    }
    if (!sizes.isEmpty()) {
        SetStyleClass(m_textSizeMenu.get(), QStringLiteral("compact"), true);
        SetStyleClass(m_textSizeMenu.get(), QStringLiteral("centered"), true);
    }
}

void TextAnnotationController::OnTextSizeHostWheel(int verticalDelta)
{
    const double size = m_currentTextSize;
    const double step = size >= 48 ? 8 : size >= 24 ? 4 : 2;
    SetCurrentTextSizeFromPanel(verticalDelta > 0 ? size + step : size - step);
}

void TextAnnotationController::SetCurrentTextSizeFromPanel(double size)
{
    RequestSnapshot();
    m_currentTextSize = std::clamp(size, MinFontSize, MaxFontSize);
    UpdateTextPanelUi();
    ApplyTextSettingsToSelected();
}

bool TextAnnotationController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_textSizeHost.data())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        OnTextSizeHostPressed();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y();
        OnTextSizeHostWheel(delta);
        return true;
    }
    return false;
}

void TextAnnotationController::ApplyDefaults(const Core::AppSettings& settings)
{
    m_currentTextSize = std::clamp(settings.TextFontSize, MinFontSize, MaxFontSize);
    CurrentFontFamily = settings.TextFontFamily.isEmpty() ? DefaultFontFamily : settings.TextFontFamily;
    CurrentIsBold = settings.TextIsBold;
    CurrentIsItalic = settings.TextIsItalic;
    CurrentHasStroke = settings.TextHasStroke;
    CurrentHasBackground = settings.TextHasBackground;
    CurrentStrokeThickness = settings.TextStrokeThickness;
    CurrentStrokeColor = static_cast<QRgb>(settings.TextStrokeColor);
    CurrentFillColor = static_cast<QRgb>(settings.TextFillColor);
    CurrentFillOpacity = settings.TextFillOpacity;
    CurrentFillCornerRadius = settings.TextFillCornerRadius;
    CurrentFillPadding = settings.TextFillPadding;
}

void TextAnnotationController::CaptureDefaults(Core::AppSettings& settings) const
{
    settings.TextFontSize = m_currentTextSize;
    settings.TextFontFamily = CurrentFontFamily.isEmpty() ? DefaultFontFamily : CurrentFontFamily;
    settings.TextIsBold = CurrentIsBold;
    settings.TextIsItalic = CurrentIsItalic;
    settings.TextHasStroke = CurrentHasStroke;
    settings.TextHasBackground = CurrentHasBackground;
    settings.TextStrokeThickness = CurrentStrokeThickness;
    settings.TextStrokeColor = static_cast<int>(CurrentStrokeColor);
    settings.TextFillColor = static_cast<int>(CurrentFillColor);
    settings.TextFillOpacity = CurrentFillOpacity;
    settings.TextFillCornerRadius = CurrentFillCornerRadius;
    settings.TextFillPadding = CurrentFillPadding;
}

} // namespace Ostrane::Services
