#pragma once

#include "services/annotation/TextLayerContainer.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QRgb>
#include <QString>
#include <QUuid>

#include <memory>

class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsRectItem;

namespace Ostrane::Services {

class TextLayerEditor;
class TextLayerHandle;

// One live text layer: its items on the text canvas and its style. Only the
// text annotation controller makes one. The container owns every other item.
struct TextLayerInfo
{
    TextLayerInfo()
        : Id(QUuid::createUuid())
    {}
    TextLayerInfo(const TextLayerInfo&) = delete;
    TextLayerInfo& operator=(const TextLayerInfo&) = delete;

    std::unique_ptr<TextLayerContainer> Container;
    TextLayerEditor* Editor = nullptr;
    QGraphicsPathItem* BackgroundFrame = nullptr;
    QGraphicsPathItem* OutlinePath = nullptr;
    QGraphicsRectItem* SelectionFrame = nullptr;
    QGraphicsItem* HandleLayer = nullptr;
    TextLayerHandle* RotateHandle = nullptr;
    TextLayerHandle* DeleteHandle = nullptr;

    QString FontFamily = TextLayerSnapshot::DefaultFontFamily;
    double FontSize = 0;
    double StrokeThickness = 0;
    double FillOpacity = 0;
    double FillCornerRadius = 0;
    double FillPadding = 0;
    double RotationAngle = 0;
    bool IsBold = false;
    bool IsItalic = false;
    bool HasStroke = false;
    bool HasBackground = false;
    QUuid Id;
    QRgb Color = 0;
    QRgb FillColor = 0;
    QRgb StrokeColor = 0;
};

} // namespace Ostrane::Services
