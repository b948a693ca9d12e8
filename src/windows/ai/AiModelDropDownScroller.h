#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QTimer;

namespace Ostrane::Windows {

// Keeps the chosen row of an open model drop-down in view: its rows are
// laid out only after it opens, so each opening scrolls at once and then
// on a short timer, until the rows were there three times or after twelve
// tries. Also tells when the drop-down opens and closes. UI thread only.
class AiModelDropDownScroller : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMilliseconds = 16;
    static constexpr int MaxAttempts = 12;
    static constexpr int EnoughHits = 3;

    // What follows the prefix in the WARN line of a failed step.
    enum class FailureDetail
    {
        TypeName,
        Message,
    };

    AiModelDropDownScroller(QComboBox* combo, QString failurePrefix, FailureDetail detail);

    bool IsDropDownOpen() const;
    // A new run: counts reset, one step at once, the rest on the timer.
    void Schedule();
    void Step();
    void Stop();

    int Attempts() const { return m_attempts; }
    int Hits() const { return m_hits; }
    // Null before the first run.
    QTimer* Timer() const { return m_timer; }

signals:
    void DropDownOpened();
    void DropDownClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QComboBox> m_combo;
    QPointer<QWidget> m_popup;
    QString m_failurePrefix;
    FailureDetail m_failureDetail;
    QTimer* m_timer = nullptr;
    int m_attempts = 0;
    int m_hits = 0;
};

} // namespace Ostrane::Windows
