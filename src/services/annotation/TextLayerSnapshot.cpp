#include "services/annotation/TextLayerSnapshot.h"

#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/annotation/TextLayerLayout.h"

namespace Ostrane::Services {

TextLayerSnapshot TextLayerSnapshot::FromLayer(const TextLayerInfo& layer)
{
    TextLayerSnapshot snapshot;
    snapshot.Id = layer.Id;
    if (layer.Editor != nullptr) {
        snapshot.Text = layer.Editor->Text();
        snapshot.MaxWidth = layer.Editor->MaxWidth() > 0 ? layer.Editor->MaxWidth() : 0;
    }
    if (layer.Container) {
        snapshot.Left = layer.Container->pos().x();
        snapshot.Top = layer.Container->pos().y();
        snapshot.MeasuredWidth = layer.Container->Size().width();
        snapshot.MeasuredHeight = layer.Container->Size().height();
    }
    snapshot.FontSize = layer.FontSize;
    snapshot.IsBold = layer.IsBold;
    snapshot.IsItalic = layer.IsItalic;
    snapshot.HasStroke = layer.HasStroke;
    snapshot.HasBackground = layer.HasBackground;
    snapshot.FontFamily = layer.FontFamily;
    snapshot.Color = layer.Color;
    snapshot.FillColor = layer.FillColor;
    snapshot.StrokeColor = layer.StrokeColor;
    snapshot.StrokeThickness = layer.StrokeThickness;
    snapshot.FillOpacity = layer.FillOpacity;
    snapshot.FillCornerRadius = layer.FillCornerRadius;
    snapshot.FillPadding = layer.FillPadding;
    snapshot.RotationAngle = layer.RotationAngle;
    const double editorLineHeight = layer.Editor != nullptr ? layer.Editor->LineHeight() : 0;
    snapshot.LineHeight = editorLineHeight > 0 ? editorLineHeight : TextLayerLayout::LineHeightFor(layer.FontSize);
    return snapshot;
}

} // namespace Ostrane::Services
