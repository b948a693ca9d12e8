#include "windows/capture/OcrIconGeometry.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Ostrane::Windows {

QIcon OcrIconGeometry::CreateIcon(const QString& pathData, const QString& styleClass, const QColor& fill)
{
    // Path data are the callers' own constants; the quotes are refused all
    // the same so that the text cannot leave the attribute.
    if (pathData.isEmpty() || pathData.contains(u'"') || pathData.contains(u'<'))
        return {};
    const QString document = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                                            "<path d=\"%1\" fill=\"%2\" fill-opacity=\"%3\"/></svg>")
                                 .arg(pathData, fill.name(QColor::HexRgb), QString::number(fill.alphaF(), 'f', 3));
    QSvgRenderer renderer(document.toUtf8());
    if (!renderer.isValid())
        return {};
    const int side = styleClass == MenuIconClass ? 16 : ViewBoxSize;
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(side * scale, side * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side * scale, side * scale));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Ostrane::Windows
