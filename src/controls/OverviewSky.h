#pragma once

#include "controls/MotionClock.h"
#include "controls/OverviewSkyScene.h"
#include "controls/PathSpriteCache.h"

#include <QWidget>

class QTimer;

namespace Ostrane::Controls {

// The painted sky banner: day, dusk or night with sun or moon and stars,
// drifting clouds and the weather, cross-fading when the scene changes. It
// moves only while shown and animated; hidden it costs no frames.
class OverviewSky : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FrameIntervalMs = 40;

    explicit OverviewSky(QWidget* parent = nullptr);
    // Motion time from source; for tests, before the sky first moves.
    OverviewSky(MotionClock::Source source, QWidget* parent = nullptr);

    // "Day" for hours 6 to 16, "Dusk" for 17 and 18, "Night" otherwise.
    static QString PeriodAt(int hour);

    QString Period() const { return m_properties.Period; }
    void SetPeriod(const QString& period);
    bool IsAnimated() const { return m_properties.IsAnimated; }
    void SetIsAnimated(bool animated);
    Services::WeatherScene Scene() const { return m_properties.Scene; }
    void SetScene(Services::WeatherScene scene);
    double WindKmh() const { return m_properties.WindKmh; }
    void SetWindKmh(double kmh);
    double CloudPercent() const { return m_properties.CloudPercent; }
    void SetCloudPercent(double percent);
    double Precipitation() const { return m_properties.Precipitation; }
    void SetPrecipitation(double millimetres);

    double MotionSeconds() const { return m_clock.ElapsedSeconds(); }
    bool IsMotionRunning() const { return m_clock.IsRunning(); }
    // The frame timer, none before the sky first moved.
    const QTimer* FrameTimer() const { return m_frameTimer; }
    // The layers the next paint draws.
    QList<SkyLayer> CurrentFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void UpdateMotion();
    void Paint(QPainter& painter, const QList<SkyLayer>& layers);

    SkyProperties m_properties;
    MotionClock m_clock;
    QTimer* m_frameTimer = nullptr; // owned as a child
    double m_transitionStart = -10;
    Services::WeatherScene m_previousScene = Services::WeatherScene::Clear;
    bool m_attached = false;
    PathSpriteCache m_sprites;
};

} // namespace Ostrane::Controls
