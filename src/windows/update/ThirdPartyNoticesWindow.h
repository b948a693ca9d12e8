#pragma once

#include "controls/SystemMoveGesture.h"
#include "core/update/ThirdPartyNotices.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QClipboard;
class QListWidget;
class QPlainTextEdit;

namespace Ostrane::Controls {
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The list of the open-source parts of the program with each one's licence
// and full notice, offline, to read, select and copy. UI thread.
class ThirdPartyNoticesWindow : public QWidget
{
    Q_OBJECT

public:
    // Opens an address with the desktop; false when it could not.
    using UrlOpener = std::function<bool(const QUrl&)>;
    // The clipboard, or none.
    using ClipboardSource = std::function<QClipboard*()>;

    static constexpr int DefaultWidth = 900;
    static constexpr int DefaultHeight = 640;

    explicit ThirdPartyNoticesWindow(
        QWidget* owner = nullptr,
        QList<Core::ThirdPartyNotices::Component> components = Core::ThirdPartyNotices::Components(),
        UrlOpener openUrl = {}, ClipboardSource clipboard = {});

    const QList<Core::ThirdPartyNotices::Component>& Components() const { return m_components; }
    void OnComponentChanged();
    void OnProjectLinkClick();
    void OnCopyNoticeClick();

    QListWidget* ComponentList = nullptr;
    Controls::TextBlock* ComponentName = nullptr;
    Controls::TextBlock* ComponentMeta = nullptr;
    Controls::TextBlock* ComponentPurpose = nullptr;
    Controls::StyledButton* ProjectLink = nullptr;
    QPlainTextEdit* NoticeText = nullptr;
    Controls::TextBlock* StatusText = nullptr;
    Controls::StyledButton* CopyNoticeButton = nullptr;
    Controls::StyledButton* CloseButton = nullptr;
    Controls::StyledButton* TitleCloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildTitleBar();
    void MeasureRows();
    const Core::ThirdPartyNotices::Component* Selected() const;

    QList<Core::ThirdPartyNotices::Component> m_components;
    UrlOpener m_openUrl;
    ClipboardSource m_clipboard;
    QPointer<QWidget> m_titleBar;
    Controls::SystemMoveGesture m_titleMove;
};

} // namespace Ostrane::Windows
