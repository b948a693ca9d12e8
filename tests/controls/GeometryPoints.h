#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

#include <cmath>

// Every point of a path's elements (on-curve and control points) in order,
// figure by figure, without consecutive repeats.
inline QList<QList<QPointF>> FigurePoints(const QPainterPath& path)
{
    QList<QList<QPointF>> figures;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            figures.append(QList<QPointF>());
        const QPointF p(e.x, e.y);
        QList<QPointF>& figure = figures.last();
        if (figure.isEmpty() || std::abs(figure.last().x() - p.x()) > 1e-9 ||
            std::abs(figure.last().y() - p.y()) > 1e-9)
            figure.append(p);
    }
    return figures;
}

inline bool SamePoints(const QList<QPointF>& actual, const QList<QPointF>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i].x() - expected[i].x()) > 1e-9 || std::abs(actual[i].y() - expected[i].y()) > 1e-9)
            return false;
    }
    return true;
}
