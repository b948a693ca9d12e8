#pragma once

#include "controls/annotations/AnnotationToolbar.h"
#include "controls/annotations/TextLayerView.h"
#include "services/annotation/ITextAnnotationHost.h"
#include "services/annotation/TextAnnotationController.h"

#include <QWidget>

#include <memory>

// A sticker-like host of the annotation toolbar: a text canvas with a real
// text controller whose panel lives in the toolbar. It answers ToolRequested
// for the tools with SetActiveTool and counts the text snapshots requested.
// The toolbar is a window of its own, as in the sticker's palette.
class ToolbarTestHost final : public QWidget, public Ostrane::Services::ITextAnnotationHost
{
public:
    explicit ToolbarTestHost(QSize canvas = {400, 300});
    ~ToolbarTestHost() override;

    Ostrane::Controls::AnnotationToolbar& Toolbar() { return *m_toolbar; }
    Ostrane::Services::TextAnnotationController& Text() { return *m_controller; }

    QRgb SharedAnnotationColor() const override;
    void SetSharedAnnotationColor(QRgb color) override;
    QWidget* FindTextPanelControl(const QString& name) override;
    void RequestTextSnapshot() override { ++SnapshotRequests; }
    QRectF ErasureToTextCanvasRect(const Ostrane::Core::Capture::Annotations::FloatRect& rect) const override;
    QRectF GetTextValidRect() const override { return {QPointF(0, 0), size()}; }
    QWidget* TextCanvas() override { return m_view; }
    bool IsTextToolCurrent() const override;
    void RefreshTextColorPreview() override;

    int SnapshotRequests = 0;
    QStringList Requests;

private:
    Ostrane::Controls::TextLayerView* m_view;
    std::unique_ptr<Ostrane::Services::TextAnnotationController> m_controller;
    std::unique_ptr<Ostrane::Controls::AnnotationToolbar> m_toolbar;
};
