#pragma once

#include "core/diagnostics/LogEntryFilter.h"
#include "core/diagnostics/LogFeed.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace Ostrane::Controls {
class StyledCheckBox;
}

namespace Ostrane::Windows {

class LogEntryListModel;
class LogEntryDelegate;

// The in-memory log while the program runs: entries filtered by level and
// search text, following new ones, with copy, export and clear. At most one
// window; ShowLogs opens it or brings it to the front.
class LogWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 1500;
    static constexpr int SearchDelayMs = 200;

    static void ShowLogs();
    // The open window, or null.
    static LogWindow* Current();

    ~LogWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LogWindow();

    QWidget* BuildTitleBar();
    QWidget* BuildToolRow();
    QWidget* BuildList();
    QWidget* BuildFooter();
    void ApplyTheme();

    Core::LogEntryFilter CurrentFilter() const;
    void FullReload();
    void Poll();
    void ShowEntries(const QList<Core::LogEntry>& entries, bool replace);
    void UpdateCountLine();
    void FollowNewest();
    QString ShownText() const;

    void OnCopyClick();
    void OnExportClick();
    void OnClearClick();
    void ExportTo(const QString& path);

    static QPointer<LogWindow> s_current;

    Core::LogFeed m_feed;
    LogEntryListModel* m_model = nullptr;
    LogEntryDelegate* m_delegate = nullptr;
    QLabel* m_titleIcon = nullptr;
    QComboBox* m_levelFilter = nullptr;
    QLineEdit* m_searchBox = nullptr;
    Controls::StyledCheckBox* m_followLatest = nullptr;
    QPushButton* m_openFolderButton = nullptr;
    QStackedWidget* m_listStack = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_countLine = nullptr;
    QTimer* m_pollTimer = nullptr;
    QTimer* m_searchDelayTimer = nullptr;
};

} // namespace Ostrane::Windows
