#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace Ostrane::Controls {

// A place for one child that fills it. Setting a content reparents that
// widget here, so one instance can move between hosts and keeps its state;
// a host it leaves becomes empty.
class ContentControl : public QWidget
{
    Q_OBJECT

public:
    explicit ContentControl(QWidget* parent = nullptr);

    // A content replaced by another is deleted with its host's ownership.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }

protected:
    bool event(QEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
};

} // namespace Ostrane::Controls
