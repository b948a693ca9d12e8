#pragma once

#include <QEvent>
#include <QObject>

// Counts the layout requests the widgets it watches receive.
class LayoutRequests : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++Count;
        return false;
    }
};
