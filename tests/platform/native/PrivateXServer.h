#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace Tamrix::Test {

// An Xvfb of the test's own, for servers that differ from the one run-test
// starts (extensions switched off). Stopped when destroyed.
class PrivateXServer
{
public:
    explicit PrivateXServer(const QStringList& extraArguments);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when the server did not start.
    QString Display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

} // namespace Tamrix::Test
