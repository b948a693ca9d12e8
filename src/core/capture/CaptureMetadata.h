#pragma once

#include <QDateTime>
#include <QString>

namespace Ostrane::Core::Capture {

// Where and when a saved capture was taken: its region in screen pixels, the
// DPI scale and the UTC capture time. Written into PNG files, never read back.
class CaptureMetadata
{
public:
    CaptureMetadata(int x, int y, int width, int height, double dpiScale, QDateTime capturedAtUtc);

    int X() const { return m_x; }
    int Y() const { return m_y; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double DpiScale() const { return m_dpiScale; }
    const QDateTime& CapturedAtUtc() const { return m_capturedAtUtc; }

    // v=1;x=..;y=..;w=..;h=..;dpi=..;ts=yyyy-MM-ddTHH:mm:ssZ, culture-invariant;
    // the time is written as it stands, without a zone conversion.
    QString ToTextValue() const;

    // For logs only.
    QString ToString() const;

    // Two NaN scales are equal; times compare by date and clock time, whatever
    // their time spec.
    friend bool operator==(const CaptureMetadata& left, const CaptureMetadata& right);

private:
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    double m_dpiScale;
    QDateTime m_capturedAtUtc;
};

} // namespace Ostrane::Core::Capture
