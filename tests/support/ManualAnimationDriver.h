#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

namespace Tamrix::Test {

// Animation time that moves only when the test advances it. A keeper
// animation runs throughout, so the driver never stops and no wall-clock
// time leaks in between two animations.
class ManualAnimationDriver : public QAnimationDriver
{
public:
    ManualAnimationDriver()
    {
        install();
        m_keeper.setStartValue(0.0);
        m_keeper.setEndValue(1.0);
        m_keeper.setDuration(1000);
        m_keeper.setLoopCount(-1);
        m_keeper.start();
        Advance(0);
    }
    ~ManualAnimationDriver() override
    {
        m_keeper.stop();
        uninstall();
    }

    // Starts the animations begun since the last call, then moves time on.
    void Advance(int ms)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_elapsed += ms;
        advance();
    }

    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
    QVariantAnimation m_keeper;
};

} // namespace Tamrix::Test
