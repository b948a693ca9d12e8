// The text modes of the result window: the cards or one merged text box,
// and the comparison of the modified result with the first recognition,
// whose cards wait aside meanwhile.

#include "windows/ocr/OcrWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyledButton.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "windows/ocr/OcrLineItem.h"

#include <QGraphicsOpacityEffect>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <algorithm>

namespace Ostrane::Windows {

namespace {

const QString LocalOpacityName = QStringLiteral("LocalOpacity");

} // namespace

void OcrWindow::SetLocalOpacity(QWidget* widget, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr || effect->objectName() != LocalOpacityName) {
        effect = new QGraphicsOpacityEffect(widget);
        effect->setObjectName(LocalOpacityName);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

QString OcrWindow::InitModToolTip(std::optional<bool> modifiedShown)
{
    if (!modifiedShown)
        return QStringLiteral("对照查看：初始识别 ⇄ 修改后结果（初始态为只读）");
    return *modifiedShown ? QStringLiteral("对照查看：当前显示修改后结果（点击查看初始识别）")
                          : QStringLiteral("对照查看：当前显示初始识别（点击返回修改结果）");
}

QString OcrWindow::JoinedCardTexts() const
{
    QStringList texts;
    for (const OcrLineItem* item : m_lines)
        texts.append(item->CurrentText());
    return texts.join(QLatin1Char('\n'));
}

void OcrWindow::ReplaceLines(QList<OcrLineItem*> lines)
{
    EndLineDrag();
    DeleteCards();
    qDeleteAll(m_lines);
    m_lines = std::move(lines);
    NoteLinesChanged();
    RebuildLineRows();
}

// ---- view modes

void OcrWindow::OnViewModeChanged()
{
    if (m_viewModeGuard || RadViewLines == nullptr || RadViewMerged == nullptr)
        return;
    const bool merged = RadViewMerged->isChecked();
    if (m_reflowViewShown) {
        // Left first: the toggle's own handler then has nothing to undo.
        m_reflowViewShown = false;
        BtnReflowView->setChecked(false);
        PanelReflow->hide();
        ApplyTextMode(merged);
        return;
    }
    if (merged != m_mergedView)
        ApplyTextMode(merged);
}

void OcrWindow::ApplyTextMode(bool merged)
{
    m_mergedView = merged;
    CloseGrowMenu();
    HideTextToolbar();
    TglLinkage->setEnabled(!merged);
    TglEdit->setEnabled(!merged);
    UpdateLineToolsGroup();
    if (merged) {
        TxtAllLines->setPlainText(JoinedCardTexts());
        m_lastMergedText = TxtAllLines->toPlainText();
        ScrollTxt->hide();
        PanelMergedEditor->show();
        ClearSelection();
        return;
    }
    const QString boxText = TxtAllLines->toPlainText();
    if (m_lastMergedText && boxText != *m_lastMergedText)
        RebuildLineItemsFromText(boxText);
    ScrollTxt->show();
    PanelMergedEditor->hide();
    HideTextToolbar();
    if (m_initialViewShown)
        TglEdit->setEnabled(false);
    SyncEditedIndicesToOverlay();
    RefreshStatusBar();
}

void OcrWindow::UpdateLineToolsGroup()
{
    const double opacity = m_mergedView || m_reflowViewShown ? 0.5 : 1.0;
    SetLocalOpacity(TglLinkage, opacity);
    SetLocalOpacity(TglEdit, opacity);
}

void OcrWindow::SyncMergedTextIfActive()
{
    if (!m_mergedView || TxtAllLines == nullptr)
        return;
    const QString boxText = TxtAllLines->toPlainText();
    if (m_lastMergedText && boxText == *m_lastMergedText)
        return;
    RebuildLineItemsFromText(boxText);
    m_lastMergedText = boxText;
    SyncEditedIndicesToOverlay();
    RefreshStatusBar();
}

void OcrWindow::RebuildLineItemsFromText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList pieces = plain.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QList<OcrLineItem*> lines;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        const QString original = i < m_initialTexts.size() ? m_initialTexts.at(i) : piece;
        const int boxIndex = m_initialRegions && i < m_initialRegions->size() ? i : -1;
        auto* item = new OcrLineItem(this, i, piece, original, boxIndex, std::nullopt, this);
        item->SetGlobalEditMode(m_globalEditMode);
        lines.append(item);
    }
    ReplaceLines(std::move(lines));
}

// ---- comparison

bool OcrWindow::HasModifications() const
{
    return m_reflowApplied || m_lines.size() != m_initialTexts.size() ||
           std::any_of(m_lines.cbegin(), m_lines.cend(), [](const OcrLineItem* item) { return item->IsEdited(); });
}

void OcrWindow::UpdateInitModToggle()
{
    if (BtnInitMod == nullptr || m_initialViewShown || m_reflowStage == 1)
        return;
    const bool modified = HasModifications();
    BtnInitMod->setEnabled(modified);
    if (!modified)
        m_stashedLines.reset();
    SetInitModToggle(modified);
}

void OcrWindow::SetInitModToggle(bool on)
{
    m_initModGuard = true;
    BtnInitMod->setChecked(on);
    // With nothing modified there is nothing to compare: the general tip.
    BtnInitMod->setToolTip(BtnInitMod->isEnabled() ? InitModToolTip(on) : InitModToolTip(std::nullopt));
    m_initModGuard = false;
}

void OcrWindow::OnInitModToggleChanged()
{
    if (m_initModGuard || BtnInitMod == nullptr || !BtnInitMod->isEnabled())
        return;
    const bool checked = BtnInitMod->isChecked();
    if (checked != m_initialViewShown)
        return;
    if (checked)
        ExitInitialState();
    else
        EnterInitialState();
    // A click changes the view as much as the code does: the tip follows it.
    BtnInitMod->setToolTip(InitModToolTip(BtnInitMod->isChecked()));
}

void OcrWindow::EnterInitialState()
{
    if (m_reflowStage == 1) {
        ShowToast(QStringLiteral("排版进行中，请稍候"));
        SetInitModToggle(true);
        return;
    }
    QList<StashedLineState> stashed;
    for (const OcrLineItem* item : m_lines)
        stashed.append(StashedLineState::Of(*item));
    m_stashedLines = std::move(stashed);
    m_stashedReflowApplied = m_reflowApplied;
    m_initialViewShown = true;

    if (m_globalEditMode)
        TglEdit->setChecked(false);

    QList<OcrLineItem*> lines;
    for (int i = 0; i < m_initialTexts.size(); ++i) {
        const QString& text = m_initialTexts.at(i);
        const int boxIndex = m_initialRegions && i < m_initialRegions->size() ? i : -1;
        lines.append(new OcrLineItem(this, i, text, text, boxIndex, std::nullopt, this));
    }
    ReplaceLines(std::move(lines));

    ClearSelection();
    SyncEditedIndicesToOverlay();
    HighlightOverlay->EditedIndices.reset();
    HighlightOverlay->update();

    if (m_mergedView) {
        TxtAllLines->setPlainText(JoinedCardTexts());
        m_lastMergedText = TxtAllLines->toPlainText();
        TxtAllLines->setReadOnly(true);
    }
    if (!m_reflowViewShown)
        TglEdit->setEnabled(false);
    BtnStartReflow->setEnabled(false);

    RefreshStatusBar();
    if (m_reflowViewShown)
        RenderReflowStage();
    ShowToast(QStringLiteral("查看初始识别结果（只读）"));
}

void OcrWindow::ExitInitialState()
{
    m_initialViewShown = false;
    m_reflowApplied = m_stashedReflowApplied;
    if (m_stashedLines) {
        QList<OcrLineItem*> lines;
        for (int i = 0; i < m_stashedLines->size(); ++i) {
            const StashedLineState& state = m_stashedLines->at(i);
            auto* item = new OcrLineItem(this, i, state.Current, state.Original, state.BoxIndex, std::nullopt, this);
            state.ApplyAttributesTo(*item);
            item->SetGlobalEditMode(m_globalEditMode);
            lines.append(item);
        }
        ReplaceLines(std::move(lines));
        m_stashedLines.reset();
    }

    ClearSelection();
    SyncEditedIndicesToOverlay();
    TxtAllLines->setReadOnly(false);
    if (m_mergedView) {
        TxtAllLines->setPlainText(JoinedCardTexts());
        m_lastMergedText = TxtAllLines->toPlainText();
    }
    if (!m_reflowViewShown)
        TglEdit->setEnabled(!m_mergedView);
    if (!m_connCheckRunning)
        BtnStartReflow->setEnabled(m_aiConnected || m_reflowStage == 2);

    RefreshStatusBar();
    if (m_reflowViewShown)
        RenderReflowStage();
    ShowToast(QStringLiteral("返回修改结果"));
}

} // namespace Ostrane::Windows
